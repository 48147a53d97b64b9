#include "platform/owner_auth/PamOwnerAuthenticator.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <security/pam_appl.h>
#include <unistd.h>
#include <vector>

namespace {

// Answers every hidden-input prompt with the password; other prompts get an
// empty answer, messages none. PAM frees the answers.
int converse(int count, const struct pam_message **messages, struct pam_response **responses, void *data) {
    if (count <= 0 || count > PAM_MAX_NUM_MSG) {
        return PAM_CONV_ERR;
    }
    const auto *password = static_cast<const QByteArray *>(data);
    auto *answers = static_cast<pam_response *>(std::calloc(size_t(count), sizeof(pam_response)));
    if (!answers) {
        return PAM_BUF_ERR;
    }
    for (int i = 0; i < count; ++i) {
        const int style = messages[i]->msg_style;
        if (style == PAM_PROMPT_ECHO_OFF) {
            answers[i].resp = strndup(password->constData(), size_t(password->size()));
        } else if (style == PAM_PROMPT_ECHO_ON) {
            answers[i].resp = strdup("");
        } else {
            continue; // PAM_ERROR_MSG, PAM_TEXT_INFO: nothing to answer
        }
        if (!answers[i].resp) {
            for (int j = 0; j < i; ++j) {
                if (answers[j].resp) {
                    explicit_bzero(answers[j].resp, std::strlen(answers[j].resp));
                    std::free(answers[j].resp);
                }
            }
            std::free(answers);
            return PAM_BUF_ERR;
        }
    }
    *responses = answers;
    return PAM_SUCCESS;
}

} // namespace

PamOwnerAuthenticator::PamOwnerAuthenticator() : PamOwnerAuthenticator(Options{}) {}

PamOwnerAuthenticator::PamOwnerAuthenticator(Options options) : m_options(std::move(options)) {}

QString PamOwnerAuthenticator::currentUserName() {
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_name) {
        return QString();
    }
    return QString::fromLocal8Bit(found->pw_name);
}

bool PamOwnerAuthenticator::check(const Options &options, QByteArray password) {
    const QString user = options.userName.isEmpty() ? currentUserName() : options.userName;
    bool accepted = false;
    // PAM reads the password up to the first NUL; one inside it could only
    // check a shorter password than the one typed.
    if (!user.isEmpty() && !password.isEmpty() && !password.contains('\0')) {
        pam_conv conversation{&converse, &password};
        pam_handle_t *handle = nullptr;
        const QByteArray service = options.service.toLocal8Bit();
        const QByteArray userName = user.toLocal8Bit();
        const QByteArray configDir = options.configDir.toLocal8Bit();
        const int started = options.configDir.isEmpty()
                                ? pam_start(service.constData(), userName.constData(), &conversation, &handle)
                                : pam_start_confdir(service.constData(), userName.constData(), &conversation,
                                                    configDir.constData(), &handle);
        if (started == PAM_SUCCESS) {
            int status = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
            if (status == PAM_SUCCESS) {
                status = pam_acct_mgmt(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
            }
            accepted = status == PAM_SUCCESS;
            pam_end(handle, status);
        }
    }
    password.fill('\0');
    return accepted;
}

QCoro::Task<bool> PamOwnerAuthenticator::verifyPassword(QString password) {
    QByteArray bytes = password.toUtf8();
    password.fill(QChar(0));
    QFuture<bool> checking = QtConcurrent::run(&PamOwnerAuthenticator::check, m_options, bytes);
    bytes.fill('\0');
    auto finishing = qCoro(checking).waitForFinished();
    const bool accepted = co_await std::move(finishing);
    co_return accepted;
}
