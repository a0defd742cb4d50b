#include "ui/dialogutils.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QVariant>

#include <algorithm>
#include <stdexcept>

// Q_INIT_RESOURCE declares a function of the global namespace, so it cannot be used inside ours.
static void initZelvoniResources()
{
    Q_INIT_RESOURCE(zelvoni);
}

namespace zelvoni {

namespace {

constexpr const char* controlIdProperty = "zelvoniControlId";

MessageBoxHandler& messageBoxHandler()
{
    static MessageBoxHandler handler;
    return handler;
}

UrlOpener& urlOpener()
{
    static UrlOpener opener;
    return opener;
}

FolderBrowser& folderBrowser()
{
    static FolderBrowser browser;
    return browser;
}

// Sits on a drop target and turns every drop into a FolderDropEvent for the dialog. Drag
// events are consumed here, so the control's own drop handling (a line edit inserting dropped
// text) never runs.
class DropForwarder : public QObject {
  public:
    DropForwarder(QWidget* target, QWidget* dialog, int id)
        : QObject(target), dialog_(dialog), id_(id)
    {
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->mimeData()->hasUrls())
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::DragLeave:
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData()->hasUrls()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            FolderDropEvent forwarded(id_, drop->mimeData()->urls());
            QCoreApplication::sendEvent(dialog_, &forwarded);
            return true;
        }
        default:
            return false;
        }
    }

  private:
    QWidget* dialog_;
    int id_;
};

} // namespace

void initResources()
{
    initZelvoniResources();
}

QString fromNativeText(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toNativeText(const QString& text)
{
    return text.toStdString();
}

QString fromNativePath(const std::string& path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string toNativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

void setControlId(QWidget* control, int id, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setProperty(controlIdProperty, id);
}

QWidget* dialogItem(const QWidget* dialog, int id)
{
    if (!dialog)
        return nullptr;
    const auto children = dialog->findChildren<QWidget*>();
    for (QWidget* child : children) {
        const QVariant value = child->property(controlIdProperty);
        if (value.isValid() && value.toInt() == id)
            return child;
    }
    return nullptr;
}

QString windowText(const QWidget* window)
{
    if (!window)
        return {};
    if (auto* edit = qobject_cast<const QLineEdit*>(window))
        return edit->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(window))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(window))
        return label->text();
    if (auto* combo = qobject_cast<const QComboBox*>(window))
        return combo->currentText();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(window))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(window))
        return rich->toPlainText();
    if (window->isWindow())
        return window->windowTitle();
    return {};
}

bool putWindowText(QWidget* window, const QString& text)
{
    if (!window)
        return false;
    if (auto* edit = qobject_cast<QLineEdit*>(window))
        edit->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(window))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(window))
        label->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(window))
        plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(window))
        rich->setPlainText(text);
    else if (window->isWindow())
        window->setWindowTitle(text);
    else
        return false;
    return true;
}

QString itemText(const QWidget* dialog, int id)
{
    return windowText(dialogItem(dialog, id));
}

void putItemText(QWidget* dialog, int id, const QString& text)
{
    putWindowText(dialogItem(dialog, id), text);
}

int comboSelection(const QWidget* dialog, int id)
{
    auto* combo = qobject_cast<QComboBox*>(dialogItem(dialog, id));
    return combo ? combo->currentIndex() : -1;
}

ComboBox& ComboBox::add(const QString& text)
{
    // QComboBox reports no failure; an item it refused (its maximum count reached) simply does
    // not appear, which would shift every later index.
    const int before = box_->count();
    box_->addItem(text);
    if (box_->count() != before + 1)
        throw std::runtime_error("could not add combo string");
    return *this;
}

void ComboBox::addAll(const QStringList& texts)
{
    for (const QString& text : texts)
        add(text);
}

void centerOnParent(QWidget* window)
{
    QWidget* parent = window ? window->parentWidget() : nullptr;
    if (!parent)
        return;
    auto screenRect = [](const QWidget* w) {
        return w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    };
    const QRect p = screenRect(parent);
    const QRect w = screenRect(window);
    // C++ integer division truncates toward zero, so a window wider than its parent by an odd
    // number of pixels rounds its negative half-difference toward the parent's left edge.
    int x = p.left() + (p.width() - w.width()) / 2;
    int y = p.top() + (p.height() - w.height()) / 2;
    if (!window->isWindow()) {
        window->move(parent->mapFromGlobal(QPoint(x, y)));
        return;
    }
    if (const QScreen* screen = parent->screen()) {
        // Bring a window that now sticks out of the screen back inside, as far as it fits.
        const QRect area = screen->availableGeometry();
        if (x + w.width() > area.right() + 1)
            x = area.right() + 1 - w.width();
        if (y + w.height() > area.bottom() + 1)
            y = area.bottom() + 1 - w.height();
        x = std::max(x, area.left());
        y = std::max(y, area.top());
    }
    window->move(x, y);
}

void setFolderBrowser(FolderBrowser browser)
{
    folderBrowser() = std::move(browser);
}

QString browseForFolder(const QString& initial, QWidget* owner)
{
    if (folderBrowser())
        return folderBrowser()(initial, owner);
    return QFileDialog::getExistingDirectory(owner, QString(), initial);
}

FolderDropEvent::FolderDropEvent(int controlId, QList<QUrl> urls)
    : QEvent(eventType()), controlId_(controlId), urls_(std::move(urls))
{
}

QEvent::Type FolderDropEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool makeDropTarget(QWidget* dialog, int id)
{
    QWidget* target = dialogItem(dialog, id);
    if (!target)
        return false;
    target->setAcceptDrops(true);
    target->installEventFilter(new DropForwarder(target, dialog, id));
    return true;
}

std::vector<std::string> droppedFiles(const QList<QUrl>& urls)
{
    std::vector<std::string> files;
    files.reserve(static_cast<std::size_t>(urls.size()));
    for (const QUrl& url : urls)
        files.push_back(url.isLocalFile() ? toNativePath(url.toLocalFile()) : std::string());
    return files;
}

void setMessageBoxHandler(MessageBoxHandler handler)
{
    messageBoxHandler() = std::move(handler);
}

QMessageBox::StandardButton showMessage(QWidget* owner, QMessageBox::Icon icon,
                                        const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons)
{
    if (messageBoxHandler())
        return messageBoxHandler()(owner, icon, caption, text, buttons);
    QMessageBox box(icon, caption, text, buttons, owner);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void showError(QWidget* owner, const QString& text)
{
    showMessage(owner, QMessageBox::Critical, "Error", text, QMessageBox::Ok);
}

void setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

bool openUrl(const QUrl& url)
{
    if (urlOpener())
        return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace zelvoni
