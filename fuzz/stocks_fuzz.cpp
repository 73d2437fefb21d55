// The label-template reader reading any file, and the names and label types
// of whatever stocks it makes.

#include "document/stocks.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const sleevo::PaperSizes papers = {{QStringLiteral("A4"), {210, 297}}};
    const QByteArray xml = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const sleevo::StockTemplateFile read = sleevo::readStockTemplates(xml, QStringLiteral("fuzz.xml"), papers);
    for (const sleevo::Stock &stock : read.stocks) {
        for (int type = 0; type < 4; ++type)
            sleevo::stockFit(stock, type);
        sleevo::stockLabelText(stock);
    }
    if (!read.stocks.empty())
        sleevo::findStock(read.stocks, read.stocks.front().part);
    sleevo::readPaperSizes(xml);
    return 0;
}
