#pragma once

#include <QString>
#include <QStringList>

namespace sleevo {

class TSleevoForm;

// What the program makes of a file given to it, by the file name's extension; a
// folder is one of music, whose files make a track list.
enum class FileKind { Label, Picture, TrackList, Other };
FileKind kindOfFile(const QString &path);

// The program's arguments, without its own name.
struct CommandLine {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    QString file;  // the label or picture to start with; may be empty
    QString error; // a message for an argument the program does not take
};
CommandLine parseCommandLine(const QStringList &arguments);

QString helpText();
QString versionText();

// Opens a label file as Open does, loads a picture as "Select Image" does, or
// adds a track list's items. Raises AppError for a file that does not exist or
// is none of them.
void openGivenFile(TSleevoForm &form, const QString &path);

// Runs what the command line asks for once the window exists, reporting its
// errors as a command's.
void startWith(TSleevoForm &form, const CommandLine &command);

} // namespace sleevo
