#pragma once

// Enhanced and Windows metafiles, parsed record by record with libuemf and played
// onto a QPainter. Only what the metafile draws is drawn: the background is
// never filled. Unknown records are skipped; a record that is damaged, or a file
// without a valid header, gives "Metafile is not valid".

#include "picture/graphic.h"

namespace sleevo {

TGraphic decodeEmf(const QByteArray &bytes);
TGraphic decodeWmf(const QByteArray &bytes);

} // namespace sleevo
