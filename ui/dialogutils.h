// Small helpers both dialogs use, with seams that tests replace: message boxes, the folder
// browser and the opening of addresses and files go through one function each.
#pragma once

#include <QEvent>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QWidget;

namespace zelvoni {

// Registers the program's Qt resources (icons). Needed once per process because the resources
// live in a static library; calling it again does no harm.
void initResources();

// ---- Text conversion between Qt and the core -------------------------------------------------

// The core keeps text in std::string as UTF-8 and paths as the file system's bytes.
QString fromNativeText(const std::string& text);
std::string toNativeText(const QString& text);
QString fromNativePath(const std::string& path);
std::string toNativePath(const QString& path);

// ---- Controls by id --------------------------------------------------------------------------

// Gives `control` its identifier: `name` becomes its objectName and `id` the number by which
// dialogItem and the functions below find it.
void setControlId(QWidget* control, int id, const char* name);

// The control of `dialog` with the given id, or nullptr.
QWidget* dialogItem(const QWidget* dialog, int id);

// The text of a window or control: a line edit's, button's or label's text, a combo box's
// current item, a top-level window's title. Empty for nullptr.
QString windowText(const QWidget* window);

// Sets what windowText reads; false when `window` is nullptr or has no text of its own.
bool putWindowText(QWidget* window, const QString& text);

// windowText and putWindowText for the control with the given id; an unknown id reads as "".
QString itemText(const QWidget* dialog, int id);
void putItemText(QWidget* dialog, int id, const QString& text);

// The index of the selected item of a combo box, or -1 when nothing (or no combo box) is there.
int comboSelection(const QWidget* dialog, int id);

// Fills a combo box whose item indices matter (they are stored and passed on), so an item that
// the box does not take is an error rather than a shifted list.
class ComboBox {
  public:
    explicit ComboBox(QComboBox* box) : box_(box) {}

    // Appends one item; throws std::runtime_error("could not add combo string") when the box
    // did not take it.
    ComboBox& add(const QString& text);
    void addAll(const QStringList& texts);

  private:
    QComboBox* box_;
};

// ---- Windows ---------------------------------------------------------------------------------

// Moves a window so that it is centred over its parent window, keeping its size, then back
// inside the screen if that pushed it partly off. A window without a parent is left alone.
void centerOnParent(QWidget* window);

// ---- Folder browser --------------------------------------------------------------------------

// Asks for a folder, opening on `initial`; returns the chosen folder or "" when cancelled.
using FolderBrowser = std::function<QString(const QString& initial, QWidget* owner)>;

// Replaces the folder browser (tests answer it here); an empty one restores the real dialog.
void setFolderBrowser(FolderBrowser browser);

QString browseForFolder(const QString& initial, QWidget* owner);

// ---- Dropped folders -------------------------------------------------------------------------

// What a drop target sends to its dialog when something is dropped on it: the control's id and
// the dropped items in the order the drag source gave them.
class FolderDropEvent : public QEvent {
  public:
    FolderDropEvent(int controlId, QList<QUrl> urls);

    static QEvent::Type eventType();

    int controlId() const { return controlId_; }
    const QList<QUrl>& urls() const { return urls_; }

  private:
    int controlId_;
    QList<QUrl> urls_;
};

// Lets the control with the given id accept dropped files and folders and hand them on to
// `dialog` as a FolderDropEvent, sent synchronously. The control never sees the drop itself, so
// a line edit no longer takes dropped text. False when there is no such control.
bool makeDropTarget(QWidget* dialog, int id);

// The local paths of dropped items, in drop order; an item that is not a local file gives "".
std::vector<std::string> droppedFiles(const QList<QUrl>& urls);

// ---- Message boxes and opening ---------------------------------------------------------------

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

} // namespace zelvoni
