#include "ui/aboutdialog.h"

#include "buildinfo.h"
#include "settings/inioptionstore.h"
#include "ui/dialogutils.h"
#include "ui/placeholders.h"
#include "ui/versioninfo.h"

#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <boost/version.hpp>
#include <taglib/taglib.h>

namespace zelvoni {

namespace {

constexpr char kHeadingTemplate[] = "$(name) v$(ver)\n$(descr)\n$(copy)";

// The heading: the template filled from the executable's version block; the template itself
// when the block cannot be read.
QString headingText()
{
    VersionInfo info;
    if (!info.load(modulePath()))
        return kHeadingTemplate;
    PlaceholderMap values;
    values["name"] = info.stringValue("ProductName");
    values["ver"] = formatFileVersion(info.fileVersion());
    values["descr"] = info.stringValue("FileDescription");
    values["copy"] = info.stringValue("LegalCopyright");
    return fromNativeText(expandPlaceholders(kHeadingTemplate, values));
}

// One line of the library list: the name and version, linked to the home page.
QString libraryLine(const char* address, const char* name, const std::string& version)
{
    return QString("&nbsp;&nbsp;&nbsp;&nbsp;<a href=\"%1\">%2 %3</a>")
        .arg(address, name, QString::fromStdString(version).toHtmlEscaped());
}

QString librariesText()
{
    const std::string boost = formatLibraryVersion(BOOST_VERSION / 100000,
                                                   BOOST_VERSION / 100 % 1000, BOOST_VERSION % 100);
    const std::string taglib =
        formatLibraryVersion(TAGLIB_MAJOR_VERSION, TAGLIB_MINOR_VERSION, TAGLIB_PATCH_VERSION);
    return "Libraries used:<br>" + libraryLine("https://www.boost.org/", "Boost", boost) + "<br>" +
           libraryLine("https://taglib.org/", "taglib", taglib);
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
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
            focusNextPrevChild(event->reason() == Qt::TabFocusReason);
    }
};

// Control ids of the dialog, by which tests and the code find its controls.
constexpr int IDC_ABOUT_INFO = 1029;
constexpr int IDC_ABOUT_ICON = 1031;
constexpr int IDC_ABOUT_LIBRARIES = 1034;
constexpr int IDC_ABOUT_LABELS = 1035;
constexpr int IDC_ABOUT_HEADING = 1036;
constexpr int IDOK = 1;

QLabel* plainLabel(int id, const char* name, const QString& text, Qt::Alignment alignment)
{
    auto* label = new QLabel(text);
    setControlId(label, id, name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

} // namespace

AboutDialog::AboutDialog(QWidget* owner) : QDialog(owner)
{
    setObjectName("IDD_ABOUT");
    setWindowTitle("About");

    // The icon at 48 pixels; without it the picture keeps its frame.
    auto* icon = new QLabel;
    setControlId(icon, IDC_ABOUT_ICON, "IDC_ABOUT_ICON");
    icon->setAlignment(Qt::AlignCenter);
    icon->setMinimumSize(56, 52);
    initResources();
    const QPixmap pixmap(":/icons/app-48.png");
    if (pixmap.isNull())
        icon->setFrameShape(QFrame::Box);
    else
        icon->setPixmap(pixmap.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    auto* heading =
        plainLabel(IDC_ABOUT_HEADING, "IDC_ABOUT_HEADING", headingText(), Qt::AlignLeft);
    heading->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    // Captions and values line up line by line: both labels use the same font and start at
    // the top.
    auto* labels = plainLabel(IDC_ABOUT_LABELS, "IDC_ABOUT_LABELS",
                              "Release date:\nBuild info:\nLicense:\nContact:", Qt::AlignRight);
    auto* info = plainLabel(IDC_ABOUT_INFO, "IDC_ABOUT_INFO",
                            QString::fromUtf8(ZELVONI_RELEASE_DATE "\n" ZELVONI_BUILD_INFO
                                                                   "\n" ZELVONI_LICENSE
                                                                   "\n" ZELVONI_CONTACT),
                            Qt::AlignLeft);
    info->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    info->setFocusPolicy(Qt::StrongFocus);

    // Tab reaches each link and Enter opens it, as does a click.
    auto* libraries = new LinkLabel(librariesText());
    setControlId(libraries, IDC_ABOUT_LIBRARIES, "IDC_ABOUT_LIBRARIES");
    libraries->setTextFormat(Qt::RichText);
    libraries->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    libraries->setOpenExternalLinks(false);
    libraries->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(libraries, &QLabel::linkActivated, this, &AboutDialog::openLink);

    auto* librariesFrame = new QFrame;
    librariesFrame->setFrameShape(QFrame::StyledPanel);
    librariesFrame->setFrameShadow(QFrame::Sunken);
    auto* librariesLayout = new QVBoxLayout(librariesFrame);
    librariesLayout->addWidget(libraries);

    auto* ok = new QPushButton("OK");
    setControlId(ok, IDOK, "IDOK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(heading, 1);
    auto* facts = new QHBoxLayout;
    facts->addWidget(labels);
    facts->addWidget(info, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(top);
    layout->addWidget(line);
    layout->addLayout(facts);
    layout->addWidget(librariesFrame);
    layout->addLayout(buttons);

    setTabOrder(info, libraries);
    setTabOrder(libraries, ok);
    ok->setFocus();
}

void AboutDialog::showEvent(QShowEvent* event)
{
    // Placed here rather than at construction, so the owner's current place counts; the window
    // is not on screen yet, so it does not jump.
    if (!event->spontaneous())
        centerOnParent(this);
    QDialog::showEvent(event);
}

void AboutDialog::openLink(const QString& address)
{
    if (!openUrl(QUrl(address)))
        showError(this, "Could not launch URL in default browser.");
}

void showAboutDialog(QWidget* owner)
{
    AboutDialog dialog(owner);
    dialog.exec();
}

} // namespace zelvoni
