// The merge table reader over any bytes, and each of its rows put into texts
// with fields, as a merge draws them.

#include "document/mergetable.h"
#include "picture/apperror.h"

#include <cstddef>
#include <cstdint>

using namespace sleevo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TMergeTable table;
    try {
        table = parseMergeTable(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const AppError &) {
        return 0;
    }
    if (table.columns.isEmpty() || table.columns.size() > kMaxMergeColumns || table.rowCount() > kMaxMergeRows)
        __builtin_trap();
    // Texts made of the table's own names, closed, open and nested.
    const QString &first = table.columns.front(), &last = table.columns.back();
    const QString open = QStringLiteral("${"), close = QStringLiteral("}");
    const QString texts[] = {
        open + first + close,
        open + last + QStringLiteral("} of ${") + first,
        QStringLiteral("$") + open + first + QStringLiteral("}}${}${") + open + last + close + close,
        open + first + last + close,
    };
    for (int row = 0; row < table.rowCount() && row < 64; ++row) {
        if (table.rows[size_t(row)].size() != table.columns.size())
            __builtin_trap();
        for (const QString &text : texts)
            substituteFields(text, table, row);
    }
    return 0;
}
