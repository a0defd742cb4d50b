// Small helpers the dialogs share, with seams that tests replace: message boxes, the folder
// browser and the opening of addresses and files go through one function each.
#pragma once

#include <QIcon>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

class QComboBox;
class QLocale;
class QLineEdit;
class QSize;
class QWidget;

namespace zelvoni {

// Registers the program's Qt resources (icons). Needed once per process because the resources
// live in a static library; calling it again does no harm.
void initResources();

// Where the program's translations are looked for: "translations" beside the executable, then
// share/zelvoni/translations beside its bin folder.
QStringList translationFolders();

// Shows the program's texts, and Qt's own, in the language of `locale` from now on; English
// (the texts of the source) stays where there is no translation. False when the program has no
// translation for that language.
bool installTranslations(const QLocale& locale, const QStringList& folders = translationFolders());

// The program's icon: the desktop theme's, else the program's own artwork.
QIcon programIcon();

// The core keeps text in std::string as UTF-8 and paths as the file system's bytes.
QString fromNativeText(const std::string& text);
std::string toNativeText(const QString& text);
QString fromNativePath(const std::string& path);
std::string toNativePath(const QString& path);

// Appends an item that carries its value as item data. A list whose values are stored must not
// silently lose an item, so a refused one throws std::runtime_error("could not add combo
// string").
void addItem(QComboBox* box, const QString& text, int value);

// addItem for each item, in order; the values are enumerators or integers.
template <class Value>
void addItems(QComboBox* box, std::initializer_list<std::pair<QString, Value>> items)
{
    for (const auto& [text, value] : items)
        addItem(box, text, static_cast<int>(value));
}

// Lets `field` take a folder dragged from a file manager: the first dropped item replaces the
// text when it is a local folder (links followed); anything else is ignored, and dropped text
// is never inserted.
void acceptFolderDrops(QLineEdit* field);

// Asks for a folder in a dialog titled `title`, opening on `initial`; returns the chosen folder
// or "" when cancelled.
using FolderBrowser =
    std::function<QString(const QString& title, const QString& initial, QWidget* owner)>;

// Replaces the folder browser (tests answer it here); an empty one restores the real dialog.
void setFolderBrowser(FolderBrowser browser);

QString browseForFolder(const QString& title, const QString& initial, QWidget* owner);

// What a message box shows; `details` is the text of its expandable details area, if any.
struct Message {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QString details;
};

// The width a window needs for the window manager to show `title` whole in its title bar: the
// title in bold and somewhat larger than the window's text, as title bars set it, beside the
// window's icon and three buttons.
int widthForTitle(const QString& title);

// `wanted`, made no larger than the available area of the screen `window` is on, less room for
// the window manager's frame.
QSize boundedByScreen(const QSize& wanted, const QWidget* window);

// The box showMessage shows when no handler is set: wide enough for its caption (widthForTitle)
// and, with details, for a path of 60 characters on one line of the details pane.
std::unique_ptr<QMessageBox> makeMessageBox(QWidget* owner, const Message& message);

// Shows a modal message box and returns the button the user chose.
using MessageBoxHandler =
    std::function<QMessageBox::StandardButton(QWidget* owner, const Message& message)>;

// Replaces how message boxes are shown (tests answer them here); an empty handler restores the
// real QMessageBox.
void setMessageBoxHandler(MessageBoxHandler handler);

QMessageBox::StandardButton showMessage(QWidget* owner, const Message& message);

// A modal box owned by `owner` with the text, the caption "Error", the error icon and OK.
void showError(QWidget* owner, const QString& text);

// Opens an address or a local file with the desktop's default program; false when that fails.
using UrlOpener = std::function<bool(const QUrl& url)>;

// Replaces how addresses are opened (tests record them here); an empty opener restores
// QDesktopServices::openUrl.
void setUrlOpener(UrlOpener opener);

bool openUrl(const QUrl& url);

} // namespace zelvoni
