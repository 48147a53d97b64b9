#pragma once

#include <QByteArray>
#include <QIODevice>

// A request body that can be read through once and never rewound. Qt sends a
// request again on its own when the connection drops before the answer (a
// keep-alive connection the server closed, or one that closed right after the
// body), which is harmless for a GET but sends a POST twice. Qt resends only a
// body it can rewind: over this device the second send fails with
// ContentReSendError instead. Random access, so Qt knows the size, sends
// without copying it first and reports upload progress.
class OneShotBody : public QIODevice {
    Q_OBJECT
public:
    explicit OneShotBody(QByteArray bytes, QObject *parent = nullptr);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    bool atEnd() const override { return m_position >= m_bytes.size(); }
    // Refuses to go back to a place already read past.
    bool seek(qint64 position) override;
    bool reset() override { return seek(0); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QByteArray m_bytes;
    qint64 m_position = 0;
    qint64 m_readUpTo = 0;
};
