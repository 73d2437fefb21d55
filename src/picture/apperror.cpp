#include "picture/apperror.h"

namespace sleevo {

AppError::AppError(QString message)
    : mMessage(std::move(message)), mUtf8(mMessage.toStdString())
{
}

} // namespace sleevo
