/*
 * Builds the About box entirely in its constructor, from the program's build constants and the
 * version macros of the libraries. Small helpers make the labels and the linked library lines, and
 * the layouts then take ownership of the widgets. A link activated by mouse or keyboard comes back
 * through a signal to openLink, which tries the browser and reports a failure over the dialog.
 * showAboutDialog runs the box modally and returns once it is closed.
 */
#include "ui/aboutdialog.h"

#include "buildinfo.h"
#include "ui/dialogutils.h"

#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <boost/version.hpp>
#include <taglib/taglib.h>

namespace zelvoni {

namespace {

// One line of the library list: the name and version, linked to the home page.
QString libraryLine(const char* address, const QString& name, const QString& version)
{
    // The three texts are filled in by one arg() call, so a percent sign in one of them is not
    // taken for a place marker. Name and version are escaped for rich text; the address goes in as
    // it is and must not contain a quotation mark.
    return QString("&nbsp;&nbsp;&nbsp;&nbsp;<a href=\"%1\">%2 %3</a>")
        .arg(address, name.toHtmlEscaped(), version.toHtmlEscaped());
}

// Unlike versionText, this keeps a last part of 0, so 1, 83 and 0 give "1.83.0".
QString threeParts(unsigned major, unsigned minor, unsigned patch)
{
    return QString("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

// A label of links that selects its first link (or its last, with Shift+Tab) when tabbed into,
// so that Enter opens a link right away instead of pressing the dialog's default button.
class LinkLabel : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLabel::focusInEvent(event);
        // The argument is the direction: true moves to the first link after Tab, false to the last
        // after Shift+Tab. Focus gained in another way, such as by a click, selects no link here.
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
            focusNextPrevChild(event->reason() == Qt::TabFocusReason);
    }
};

// Plain text format keeps characters such as < and & from being read as markup. The label has no
// parent yet; it gets one when its layout is added to the dialog.
QLabel* plainLabel(const char* name, const QString& text, Qt::Alignment alignment)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

} // namespace

QString versionText(unsigned major, unsigned minor, unsigned patch, unsigned tweak)
{
    QString text = QString("%1.%2").arg(major).arg(minor);
    if (patch != 0 || tweak != 0)
        text += QString(".%1").arg(patch);
    if (tweak != 0)
        text += QString(".%1").arg(tweak);
    return text;
}

QString AboutDialog::heading()
{
    return QString("%1 v%2\n%3\n%4")
        .arg(ZELVONI_PRODUCT_NAME,
             versionText(ZELVONI_VERSION_MAJOR, ZELVONI_VERSION_MINOR, ZELVONI_VERSION_PATCH,
                         ZELVONI_VERSION_TWEAK),
             tr("Automatic playlist generator"), ZELVONI_COPYRIGHT);
}

QString AboutDialog::libraries()
{
    // BOOST_VERSION packs three numbers into one: 108300 gives 108300 / 100000 = 1, 1083 % 1000 =
    // 83 and 108300 % 100 = 0. The Boost and taglib versions are those of the headers compiled
    // against, while qVersion() asks the Qt library that is running.
    return tr("Libraries used:") + "<br>" +
           libraryLine("https://www.boost.org/", "Boost",
                       threeParts(BOOST_VERSION / 100000, BOOST_VERSION / 100 % 1000,
                                  BOOST_VERSION % 100)) +
           "<br>" +
           libraryLine(
               "https://taglib.org/", "taglib",
               threeParts(TAGLIB_MAJOR_VERSION, TAGLIB_MINOR_VERSION, TAGLIB_PATCH_VERSION)) +
           "<br>" + libraryLine("https://www.qt.io/", "Qt", qVersion());
}

AboutDialog::AboutDialog(QWidget* owner) : QDialog(owner)
{
    setObjectName("aboutDialog");
    setWindowTitle(tr("About"));

    // The icon at 48 pixels (more on a scaled screen); without it the picture keeps its frame.
    auto* icon = new QLabel;
    icon->setObjectName("iconLabel");
    icon->setAlignment(Qt::AlignCenter);
    icon->setMinimumSize(56, 52);
    // The size is in logical pixels; with a device pixel ratio of 2 the pixmap can hold 96 by 96
    // real ones and still take up 48 by 48.
    const QPixmap pixmap = programIcon().pixmap(QSize(48, 48), devicePixelRatioF());
    if (pixmap.isNull())
        icon->setFrameShape(QFrame::Box);
    else
        icon->setPixmap(pixmap);

    auto* headingLabel = plainLabel("headingLabel", heading(), Qt::AlignLeft);
    headingLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    // Captions and values line up line by line: both labels use the same font and start at
    // the top.
    auto* captions = plainLabel(
        "captionsLabel",
        QStringList{tr("Release date:"), tr("Build info:"), tr("License:"), tr("Contact:")}.join(
            '\n'),
        Qt::AlignRight);
    // The values follow the order of the captions, one a line, so a line break inside one of them
    // would shift the rest against their captions. The macros must be string literals, as they are
    // joined at compile time.
    auto* info = plainLabel("infoLabel",
                            QString::fromUtf8(ZELVONI_RELEASE_DATE "\n" ZELVONI_BUILD_INFO
                                                                   "\n" ZELVONI_LICENSE
                                                                   "\n" ZELVONI_CONTACT),
                            Qt::AlignLeft);
    info->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Has to follow the interaction flags: setting those changes the focus policy too, to one that
    // takes focus by click but not by Tab.
    info->setFocusPolicy(Qt::StrongFocus);

    // Tab reaches each link and Enter opens it, as does a click.
    auto* librariesLabel = new LinkLabel(libraries());
    librariesLabel->setObjectName("librariesLabel");
    librariesLabel->setTextFormat(Qt::RichText);
    librariesLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                            Qt::LinksAccessibleByKeyboard);
    // With this on, QLabel would open the address itself and not emit linkActivated, so openLink
    // could not report a failure.
    librariesLabel->setOpenExternalLinks(false);
    librariesLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(librariesLabel, &QLabel::linkActivated, this, &AboutDialog::openLink);

    auto* librariesFrame = new QFrame;
    librariesFrame->setFrameShape(QFrame::StyledPanel);
    librariesFrame->setFrameShadow(QFrame::Sunken);
    auto* librariesLayout = new QVBoxLayout(librariesFrame);
    librariesLayout->addWidget(librariesLabel);

    auto* ok = new QPushButton(tr("&OK"));
    ok->setObjectName("okButton");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(headingLabel, 1);
    auto* facts = new QHBoxLayout;
    facts->addWidget(captions);
    facts->addWidget(info, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    // Holds the dialog at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(top);
    layout->addWidget(line);
    layout->addLayout(facts);
    layout->addWidget(librariesFrame);
    layout->addLayout(buttons);

    // setTabOrder needs widgets of the same window, so it comes after the layouts have given them
    // to the dialog.
    setTabOrder(info, librariesLabel);
    setTabOrder(librariesLabel, ok);
    // Enter closes the box right after it opens, even though the build facts come before OK in the
    // tab order.
    ok->setFocus();
}

void AboutDialog::openLink(const QString& address)
{
    if (!openUrl(QUrl(address)))
        showError(this, tr("Could not launch URL in default browser."));
}

void showAboutDialog(QWidget* owner)
{
    // exec() returns when the dialog is closed, so the local object lives just as long as it is
    // needed.
    AboutDialog dialog(owner);
    dialog.exec();
}

} // namespace zelvoni
