// The remembered folders, kept in config.ini between runs.

#include "app/sleevoform.h"
#include "document/profile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace sleevo {

namespace {

const QString kConfig = QStringLiteral("config");
const QString kConfigFile = QStringLiteral("config.ini");

// Where the settings live when the program's own folder cannot be written, as
// for a system-wide install.
QString userConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/sleevo/");
}

bool folderWritable(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace

// config.ini lives beside the program. Only a program whose own folder cannot be
// written keeps it in the user's folder, read and written there alike, so a copy
// in a writable folder never picks up another copy's folders. A front end with no
// folder of its own (batch export) keeps no settings at all.
QString TSleevoForm::SettingsFile() const
{
    const QString folder = mDesktop->executableFolder();
    if (folder.isEmpty())
        return {};
    if (folderWritable(folder))
        return QDir(folder).filePath(kConfigFile);
    return userConfigFolder() + kConfigFile;
}

void TSleevoForm::ReadSettings()
{
    if (SettingsFile().isEmpty())
        return;
    const TProfile ini(SettingsFile());
    OpenPath = ini.readString(kConfig, QStringLiteral("openpath"), QString());
    ImagePath = ini.readString(kConfig, QStringLiteral("imagepath"), QString());
    SavePath = ini.readString(kConfig, QStringLiteral("savepath"), QString());
}

void TSleevoForm::WriteSettings()
{
    const QString file = SettingsFile();
    if (file.isEmpty())
        return;
    try {
        QDir().mkpath(QFileInfo(file).path());
        TProfile ini(file);
        if (!OpenPath.isEmpty())
            ini.writeString(kConfig, QStringLiteral("openpath"), OpenPath);
        if (!ImagePath.isEmpty())
            ini.writeString(kConfig, QStringLiteral("Imagepath"), ImagePath);
        if (!SavePath.isEmpty())
            ini.writeString(kConfig, QStringLiteral("savepath"), SavePath);
        PrinterOffsets.write(ini);
        ini.release();
    } catch (const AppError &) {
        // Folders that cannot be kept are no reason to hold up shut-down.
    }
}

} // namespace sleevo
