/*
 * Decides from the arguments and the environment whether the program prints a text and ends or
 * opens its dialog. Two checks work on the raw argv, so they can run before a Qt application
 * object exists. parseCommandLine takes Qt's argument list and returns the decision as data,
 * leaving the printing and exiting to its caller. setApplicationFacts has to come before it, as
 * the version text is read back from the application.
 */
#include "ui/commandline.h"

#include "buildinfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QUrl>

#include <cstdlib>
#include <cstring>

namespace zelvoni {

namespace {

// The status of a bad command line, as zelvoni-cli has it.
constexpr int usageError = 64;

// Gives the free functions below a tr() with a translation context of its own, "CommandLine".
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

} // namespace

void setApplicationFacts()
{
    QCoreApplication::setApplicationName("zelvoni");
    QCoreApplication::setApplicationVersion(QString("%1.%2.%3.%4")
                                                .arg(ZELVONI_VERSION_MAJOR)
                                                .arg(ZELVONI_VERSION_MINOR)
                                                .arg(ZELVONI_VERSION_PATCH)
                                                .arg(ZELVONI_VERSION_TWEAK));
    // The desktop entry's name, by which Wayland compositors find the window's icon.
    QGuiApplication::setDesktopFileName("example.brentmoor.Zelvoni");
}

bool onlyAsksForText(int argc, char** argv)
{
    // Starts at 1 to skip the program's name. Only exact matches count, at whatever position, so
    // "zelvoni /music -h" gives true.
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"-h", "-?", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
    return false;
}

bool windowSystemNamed(int argc, char** argv)
{
    // A variable that is set but empty counts as not set.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(variable); value && *value)
            return true;
    if (const char* session = std::getenv("XDG_SESSION_TYPE"); session && std::strcmp(session, "wayland") == 0)
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}

QString noWindowSystemText()
{
    return QString("zelvoni: %1\n").arg(Texts::tr("no display to open the dialog on (DISPLAY is not set)")) +
           Texts::tr("zelvoni-cli writes playlists without one: try 'zelvoni-cli --help'.") + '\n';
}

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(Texts::tr("Writes M3U playlists for a music collection."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(Texts::tr("FOLDER"),
                                 Texts::tr("The music folder to fill in as source folder."),
                                 Texts::tr("[FOLDER]"));
    CommandLine result;
    // Fills the shared result and returns a copy of it, so each error can end the parse in one
    // statement.
    auto fail = [&result](const QString& message) {
        result.exitCode = usageError;
        result.output = QString("zelvoni: %1\n").arg(message) +
                        Texts::tr("Try 'zelvoni --help' for more information.") + '\n';
        return result;
    };
    // parse() only reports an error, whereas process() would print it and end the program itself.
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    // Help is looked at first, so it wins over --version and over a surplus folder.
    if (parser.isSet("help") || parser.isSet("help-all")) {
        result.exitCode = 0;
        result.output = parser.helpText();
        return result;
    }
    if (parser.isSet("version")) {
        result.exitCode = 0;
        result.output = QString("zelvoni %1\n").arg(QCoreApplication::applicationVersion());
        return result;
    }
    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1)
        return fail(Texts::tr("only one folder may be given"));
    if (!folders.isEmpty()) {
        // A file manager may hand over an address instead of a path.
        const QUrl url(folders.front());
        const QString path = url.isLocalFile() ? url.toLocalFile() : folders.front();
        // A relative folder is taken from the current directory: in /home/user, "music/../Rock/"
        // gives "/home/user/Rock". Whether the folder exists is not checked here.
        result.folder = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    }
    return result;
}

} // namespace zelvoni
