/*
 * Holds an error's text twice, as a QString and as UTF-8 bytes that what() points into.
 */
#include "picture/apperror.h"

namespace sleevo {

AppError::AppError(QString message)
    : mMessage(std::move(message)), mUtf8(mMessage.toStdString())
{
}

QString errorReportText(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}


} // namespace sleevo
