#include "modules.h"

#include "apperror.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>

namespace sleevo {
namespace {

std::mutex gLock;
std::map<std::string, void *> gLoaded;
QString gTestFolder;

QStringList moduleFolders()
{
    if (!gTestFolder.isEmpty())
        return {gTestFolder};
    // The executable's own path, not the working folder: a label opened from
    // any folder must not choose the code that reads it.
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const QDir exeDir = QFileInfo(exe).absoluteDir();
    // The installed tree may be moved as a whole (a package built for /usr from
    // a tree configured for /usr/local): its library folder beside bin/ first.
    return {exeDir.filePath(QStringLiteral("modules")),
            QDir::cleanPath(exeDir.filePath(QStringLiteral("../modules"))),
            QDir::cleanPath(exeDir.filePath(QStringLiteral("../" SLEEVO_MODULE_RELATIVE_DIR))),
            QStringLiteral(SLEEVO_MODULE_DIR)};
}

void *loadModule(const char *name)
{
    const QString file = QStringLiteral("sleevo-%1.so").arg(QLatin1String(name));
    for (const QString &folder : moduleFolders()) {
        const QString path = QDir(folder).filePath(file);
        if (!QFileInfo(path).isFile())
            continue;
        // RTLD_LOCAL keeps a module's libraries out of the program's own lookups.
        if (void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL))
            return handle;
        return nullptr; // present but its libraries are missing: say so, do not look further
    }
    return nullptr;
}

} // namespace

void *moduleEntry(const char *name, const char *symbol, const QString &missingMessage)
{
    std::lock_guard<std::mutex> guard(gLock);
    void *&handle = gLoaded[name];
    if (!handle)
        handle = loadModule(name);
    void *entry = handle ? dlsym(handle, symbol) : nullptr;
    if (!entry)
        throw AppError(missingMessage);
    return entry;
}

bool moduleLoaded(const char *name)
{
    std::lock_guard<std::mutex> guard(gLock);
    auto it = gLoaded.find(name);
    return it != gLoaded.end() && it->second;
}

void setModuleFolderForTests(const QString &folder)
{
    std::lock_guard<std::mutex> guard(gLock);
    gTestFolder = folder;
    // Forget modules that failed, so a test can hide one and then show it again.
    for (auto it = gLoaded.begin(); it != gLoaded.end();)
        it = it->second ? std::next(it) : gLoaded.erase(it);
}

} // namespace sleevo
