#pragma once

#include <QString>

namespace sleevo {

// The extension of a chosen export name, dot included: from the last "." of the
// file-name part; empty when that part has no dot (a lone trailing dot counts).
QString exportExtension(const QString &name);

// Export writes the picture encoders' formats and PDF, which the label's renderer
// draws itself: whether a lower-case extension without the dot names PDF.
bool isPdfExtension(const QString &extension);

// The save-picture dialog's filter: the encoders' entries, then PDF.
QString exportFilter();

// ASCII letters A to Z made lower-case, nothing else changed.
QString asciiLower(const QString &text);

} // namespace sleevo
