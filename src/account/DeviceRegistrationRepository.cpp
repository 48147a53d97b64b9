/*
 * Builds the POST, sends it and decodes the reply's body into the response envelope, whose "data"
 * is read by DeviceRegistrationResponseData::fromJson. Nothing is caught on the way, so an
 * exception from building, sending or decoding reaches whoever awaits the task.
 */
#include "DeviceRegistrationRepository.h"

#include "backend/APIService.h"

#include <QJsonDocument>

QCoro::Task<DeviceRegistrationResponse>
DeviceRegistrationRepository::registerDevice(DeviceRegistrationRequestModel request) {
    const QString path = QStringLiteral("auth/device/register");
    const QByteArray method = QByteArrayLiteral("POST");
    PreparedRequest prepared = m_apiService.buildRequest(path, method, std::nullopt);
    prepared.request.setRawHeader("Content-Type", "application/json");
    prepared.body = QJsonDocument(request.toJson()).toJson(QJsonDocument::Compact);
    auto sending = m_apiService.send(std::move(prepared));
    const HttpReply reply = co_await std::move(sending);
    const Decoder<DeviceRegistrationResponse> decode =
        DeviceRegistrationResponse::decoder(&DeviceRegistrationResponseData::fromJson);
    co_return decodeResponseBody<DeviceRegistrationResponse>(reply.body, decode);
}
