#include "ui/dialogutils.h"

#include <QDesktopServices>

// Placeholder until the dialog utilities land.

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
}  // namespace

void setMessageBoxHandler(MessageBoxHandler handler) { messageBoxHandler() = std::move(handler); }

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

void setUrlOpener(UrlOpener opener) { urlOpener() = std::move(opener); }

bool openUrl(const QUrl& url)
{
    if (urlOpener())
        return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

}  // namespace zelvoni
