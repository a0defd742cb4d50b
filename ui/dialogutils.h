// Small helpers both dialogs use, with seams that tests replace: message boxes and the opening
// of addresses and files go through one function each.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace zelvoni {

// Shows a modal message box and returns the button the user chose.
using MessageBoxHandler = std::function<QMessageBox::StandardButton(
    QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text,
    QMessageBox::StandardButtons buttons)>;

// Replaces how message boxes are shown (tests answer them here); an empty handler restores the
// real QMessageBox.
void setMessageBoxHandler(MessageBoxHandler handler);

QMessageBox::StandardButton showMessage(QWidget* owner, QMessageBox::Icon icon,
                                        const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons);

// A modal box owned by `owner` with the text, the caption "Error", the error icon and OK.
void showError(QWidget* owner, const QString& text);

// Opens an address or a local file with the desktop's default program; false when that fails.
using UrlOpener = std::function<bool(const QUrl& url)>;

// Replaces how addresses are opened (tests record them here); an empty opener restores
// QDesktopServices::openUrl.
void setUrlOpener(UrlOpener opener);

bool openUrl(const QUrl& url);

}  // namespace zelvoni
