/*
 * Sorts a path by kind, reads the program's arguments and passes a given file to the form command
 * that suits it. At start-up a path goes from parseCommandLine through startWith to openGivenFile.
 * The kind comes from the name alone, except that a folder is recognised on disk.
 */
#include "app/givenfile.h"

#include "app/sleevoform.h"
#include "platform/dispatch.h"
#include "picture/graphic.h"
#include "document/paths.h"
#include "tracklist/tracklistfile.h"

#include <QFileInfo>

namespace sleevo {

FileKind kindOfFile(const QString &path)
{
    // Tested before the extension, so a folder named "x.lbl" counts as a track list and not as a
    // label.
    if (QFileInfo(path).isDir() || isTrackListFileName(path))
        return FileKind::TrackList;
    const QString name = fileNameOf(path);
    // The last dot decides: "a.b.LBL" gives "lbl", while a name without a dot is Other.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return FileKind::Other;
    const QString extension = name.mid(dot + 1).toLower();
    if (extension == u"lbl")
        return FileKind::Label;
    for (const PictureFormat &f : pictureFormats()) {
        if (extension == QLatin1String(f.extension))
            return FileKind::Picture;
    }
    return FileKind::Other;
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine command;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        // Only the first "--" is swallowed. After it "-x.lbl" is a file name, and so is a second
        // "--".
        if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
            continue;
        }
        // Returns at once, so help wins even over an error noted for an earlier argument.
        if (!optionsEnded && (argument == u"--help" || argument == u"-h"))
            return {CommandLine::Action::Help, {}, {}};
        if (!optionsEnded && argument == u"--version")
            return {CommandLine::Action::Version, {}, {}};
        // A lone "-" is one character long and therefore passes as a file name.
        const bool option = !optionsEnded && argument.startsWith(u'-') && argument.size() > 1;
        // The first error is kept: "a.lbl b.lbl c.lbl" complains about b.lbl. A file name after a
        // bad option still lands in command.file, which is why it is cleared after the loop.
        if ((option || !command.file.isEmpty()) && command.error.isEmpty())
            command.error = QStringLiteral("Unexpected argument \"%1\"; see sleevo --help").arg(argument);
        else if (!option && command.file.isEmpty())
            command.file = argument;
    }
    // A mistyped command line starts the window empty rather than half-obeyed.
    if (!command.error.isEmpty())
        command.file.clear();
    return command;
}

QString helpText()
{
    QStringList patterns;
    // Built from the table kindOfFile searches, so the help names just the picture extensions it
    // accepts.
    for (const PictureFormat &f : pictureFormats())
        patterns << QStringLiteral("*.") + QLatin1String(f.extension);
    return QStringLiteral("Usage: sleevo [FILE]\n"
                          "Design printable labels for discs and their cases.\n"
                          "\n"
                          "FILE is a label file (*.lbl) to open, or a picture (%1)\n"
                          "to start a new label with as its background, or a track list\n"
                          "(*.cue *.m3u *.m3u8 *.pls *.txt, or a folder of music) to start\n"
                          "one with its tracks.\n"
                          "\n"
                          "  -h, --help     show this help and exit\n"
                          "      --version  show the version and exit\n")
        .arg(patterns.join(u' '));
}

QString versionText()
{
    return QStringLiteral("Sleevo " SLEEVO_VERSION "\n");
}

void openGivenFile(TSleevoForm &form, const QString &path)
{
    // Its reader tells a folder of music, a device or a pipe from a track list.
    if (kindOfFile(path) == FileKind::TrackList) {
        form.AddTrackList(QFileInfo(path).absoluteFilePath());
        return;
    }
    requireReadableFile(path);
    // The picture's load step changes the current folder first: keep the name whole.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    switch (kindOfFile(path)) {
    case FileKind::Label:
        form.OpenLabelFile(absolute);
        break;
    case FileKind::Picture:
        form.SelectImageFile(absolute);
        break;
    // Track lists have returned above; naming the kind here keeps the switch complete over
    // FileKind.
    case FileKind::TrackList:
    case FileKind::Other:
        throw AppError(QStringLiteral("\"%1\" is neither a label file nor a picture").arg(path));
    }
}

void startWith(TSleevoForm &form, const CommandLine &command)
{
    // Thrown inside the dispatched call, a bad argument takes the same route as a file that fails
    // to open.
    dispatchEvent([&] {
        if (!command.error.isEmpty())
            throw AppError(command.error);
        if (!command.file.isEmpty())
            openGivenFile(form, command.file);
    });
}

void TSleevoForm::SelectImageFile(const QString &path)
{
    // The handler is given a sender but no path, so the dialog's FileName has to be set before the
    // call.
    OpenPictureDialog.FileName = path;
    SelectSpeedButtonClick(OpenSpeedButton);
}

} // namespace sleevo
