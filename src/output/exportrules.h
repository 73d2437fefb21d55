#pragma once

#include <QString>

namespace sleevo {

// The extension of a chosen export name, dot included: from the last "." of the
// file-name part; empty when that part has no dot (a lone trailing dot counts).
QString exportExtension(const QString &name);

// A chosen export name as it is written: one without an extension is a JPEG,
// and gets ".jpg".
QString withExportExtension(const QString &name);

// ASCII letters A to Z made lower-case, nothing else changed.
QString asciiLower(const QString &text);

} // namespace sleevo
