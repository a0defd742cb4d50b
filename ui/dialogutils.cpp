#include "ui/dialogutils.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QTranslator>

#include <boost/filesystem/operations.hpp>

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

QMessageBox::StandardButton showMessage(QWidget* owner, const Message& message)
{
    if (messageBoxHandler())
        return messageBoxHandler()(owner, message);
    QMessageBox box(message.icon, message.caption, message.text, message.buttons, owner);
    if (!message.details.isEmpty())
        box.setDetailedText(message.details);
    return static_cast<QMessageBox::StandardButton>(box.exec());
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
