#pragma once

// Libraries that only some labels need (audio tags, the newer picture formats)
// are built as modules of the program's own and mapped the first time one of
// them is needed, so start-up and a plain export never load them.

#include <QString>

namespace sleevo {

// The address of `symbol` in the module `name` (the file "sleevo-NAME.so"),
// loaded on first use and kept for the process. The module is looked for in the
// "modules" folder beside the executable or beside its folder (a build tree),
// then in the library folder under the executable's prefix, then in the one it
// was built for. Throws AppError(missingMessage) when the
// module, a library it needs, or the symbol cannot be had.
void *moduleEntry(const char *name, const char *symbol, const QString &missingMessage);

// Whether the module is loaded in this process.
bool moduleLoaded(const char *name);

// Makes the loader look in `folder` alone (empty: the usual places). Tests hide
// a module this way to see its message; a module already loaded stays loaded.
void setModuleFolderForTests(const QString &folder);

} // namespace sleevo
