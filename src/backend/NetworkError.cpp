/*
 * Pairs Qt's reply error code with the text AppError carries.
 */
#include "NetworkError.h"

NetworkError::NetworkError(QNetworkReply::NetworkError code, QString description)
    : AppError(std::move(description)), m_code(code) {}
