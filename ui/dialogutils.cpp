#include "ui/dialogutils.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QTranslator>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <stdexcept>

// Q_INIT_RESOURCE declares a function of the global namespace, so it cannot be used inside ours.
static void initZelvoniResources()
{
    Q_INIT_RESOURCE(zelvoni);
}

namespace zelvoni {

namespace {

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

// Sits on a folder field and takes every drag-and-drop event before the field sees it, so the
// line edit's own handling (inserting dropped text) never runs.
class FolderDropFilter : public QObject {
  public:
    explicit FolderDropFilter(QLineEdit* field) : QObject(field), field_(field) {}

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
            const QList<QUrl> urls = drop->mimeData()->urls();
            if (urls.isEmpty()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            // Only the first item counts, and only when it is a local folder.
            if (urls.front().isLocalFile()) {
                const QString path = urls.front().toLocalFile();
                boost::system::error_code ec;
                if (!path.isEmpty() && boost::filesystem::is_directory(toNativePath(path), ec))
                    field_->setText(path);
            }
            return true;
        }
        default:
            return false;
        }
    }

  private:
    QLineEdit* field_;
};

} // namespace

void initResources()
{
    initZelvoniResources();
}

QStringList translationFolders()
{
    const QString bin = QCoreApplication::applicationDirPath();
    return {bin + "/translations", bin + "/../share/zelvoni/translations"};
}

bool installTranslations(const QLocale& locale, const QStringList& folders)
{
    // Kept for the life of the program; a second call (tests switch languages) replaces them.
    static QTranslator qt;
    static QTranslator own;
    QCoreApplication::removeTranslator(&qt);
    QCoreApplication::removeTranslator(&own);
    // Qt's own texts (the standard buttons, the file dialog) come from Qt's translations.
    if (qt.load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt);
    for (const QString& folder : folders)
        if (own.load(locale, "zelvoni", "_", folder))
            return QCoreApplication::installTranslator(&own);
    return false;
}

QIcon programIcon()
{
    initResources();
    QIcon own;
    for (const char* file : {":/icons/app-16.png", ":/icons/app-32.png", ":/icons/app-48.png",
                             ":/icons/app-64.png", ":/icons/app-128.png"})
        own.addFile(QString::fromLatin1(file));
    return QIcon::fromTheme("zelvoni", own);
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

void addItem(QComboBox* box, const QString& text, int value)
{
    // QComboBox reports no failure; an item it refused (its maximum count reached) simply does
    // not appear.
    const int before = box->count();
    box->addItem(text, value);
    if (box->count() != before + 1)
        throw std::runtime_error("could not add combo string");
}

void acceptFolderDrops(QLineEdit* field)
{
    field->setAcceptDrops(true);
    field->installEventFilter(new FolderDropFilter(field));
}

void setFolderBrowser(FolderBrowser browser)
{
    folderBrowser() = std::move(browser);
}

QString browseForFolder(const QString& title, const QString& initial, QWidget* owner)
{
    if (folderBrowser())
        return folderBrowser()(title, initial, owner);
    return QFileDialog::getExistingDirectory(owner, title, initial);
}

void setMessageBoxHandler(MessageBoxHandler handler)
{
    messageBoxHandler() = std::move(handler);
}

int widthForTitle(const QString& title)
{
    QFont font = QGuiApplication::font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.15);
    else
        font.setPixelSize(font.pixelSize() * 115 / 100);
    const QFontMetrics metrics(font);
    // The icon and each button take about two lines' height, with some space between.
    return metrics.horizontalAdvance(title) + 9 * metrics.height();
}

QSize boundedByScreen(const QSize& wanted, const QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return wanted;
    // A title bar and thin borders.
    const QSize frame(16, 48);
    return wanted.boundedTo(screen->availableGeometry().size() - frame);
}

std::unique_ptr<QMessageBox> makeMessageBox(QWidget* owner, const Message& message)
{
    auto box = std::make_unique<QMessageBox>(message.icon, message.caption, message.text,
                                             message.buttons, owner);
    int width = widthForTitle(message.caption);
    if (!message.details.isEmpty()) {
        box->setDetailedText(message.details);
        // The details list paths; one of 60 characters fits a line, so that it is not broken
        // at a "/". Paths are mostly narrower than digits, even in capitals.
        if (const auto* pane = box->findChild<QTextEdit*>()) {
            const int margin = static_cast<int>(pane->document()->documentMargin());
            width = std::max(width, pane->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 60 +
                                        2 * margin + 2 * pane->frameWidth() +
                                        pane->verticalScrollBar()->sizeHint().width());
        }
    }
    // A message box makes itself as wide as its layout needs: a spacer as wide as the window
    // should be, less the layout's margins, widens it. It still keeps within the screen.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const QMargins margins = grid->contentsMargins();
        grid->addItem(new QSpacerItem(width - margins.left() - margins.right(), 0,
                                      QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box;
}

QMessageBox::StandardButton showMessage(QWidget* owner, const Message& message)
{
    if (messageBoxHandler())
        return messageBoxHandler()(owner, message);
    return static_cast<QMessageBox::StandardButton>(makeMessageBox(owner, message)->exec());
}

void showError(QWidget* owner, const QString& text)
{
    showMessage(owner, {QMessageBox::Critical,
                        QCoreApplication::translate("zelvoni", "Error"),
                        text,
                        QMessageBox::Ok,
                        {}});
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
