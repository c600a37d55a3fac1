/*
 * Starts the Qt application and hands the remaining arguments to the command named first, whose
 * result becomes the exit code. One table serves both the lookup and the usage text.
 */
#include "commands.h"
#include "config/imagelimits.h"

#include <QGuiApplication>
#include <QTextStream>

// Declared here because commands.h does not list them; the table below needs both.
int runMovie(const QStringList &args);
int runPlay(const QStringList &args);

// Commands register here, one line each.
const LessonCommand lessonCommands[] = {
    {"help", "help", nullptr},
    {"inspect", "inspect DOC --key KEY [--speed S]", runInspect},
    {"render", "render DOC --key KEY --at SECONDS --out PNG [--scale K] [--movie FILE]...", runRender},
    {"pack", "pack XML --key KEY", runPack},
    {"bench", "bench [DOC --key KEY --audio MP3 [--movie FILE]...]", runBench},
    {"movie", "movie FILE --frames N --out PNG [--scale K] [--quality low|high]", runMovie},
    {"play", "play DOC --key KEY --audio MP3 [--movie FILE]... [--size WxH] [--script STEPS]", runPlay},
};
// Counted here, where the array's size is known; the header declares it without one.
const int lessonCommandCount = int(sizeof(lessonCommands) / sizeof(lessonCommands[0]));

static int usage(QTextStream &err)
{
    err << "usage: qor-lesson COMMAND [ARGS...]\n";
    for (const LessonCommand &c : lessonCommands)
        err << "  qor-lesson " << c.usage << '\n';
    return 2;
}

int main(int argc, char *argv[])
{
    // A GUI application: render and play need fonts, images and windows. Without a display (a
    // build server, a test run) it draws offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable must be set by now, as the constructor reads it.
    QGuiApplication app(argc, argv);
    ImageLimits::apply();
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage(err);
    const QString name = args.takeFirst();
    // An entry without a function, such as help, is passed over and so ends at the usage text with
    // code 2.
    for (const LessonCommand &c : lessonCommands) {
        if (name == QLatin1String(c.name) && c.run)
            return c.run(args);
    }
    return usage(err);
}
