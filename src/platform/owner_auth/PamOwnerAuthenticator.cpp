/*
 * Checks a password through PAM on a worker thread and hands a plain yes or no to the waiting
 * coroutine. verifyPassword starts check, which gets the PAM functions from PamLibrary, opens a
 * transaction, authenticates and then asks about the account. While it authenticates, PAM calls
 * back into converse, which reads the password through a pointer to check's own byte array. A
 * missing library, an unknown user or a refusal by PAM ends as false.
 */
#include "platform/owner_auth/PamOwnerAuthenticator.h"

#include "platform/core/Log.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <dlfcn.h>
#include <pwd.h>
#include <security/pam_appl.h>
#include <unistd.h>
#include <vector>

namespace {

// Answers every hidden-input prompt with the password; other prompts get an
// empty answer, messages none. PAM frees the answers.
int converse(int count, const struct pam_message **messages, struct pam_response **responses, void *data) {
    // The upper bound also keeps the allocation below to a sane size, as PAM defines the most
    // messages one call may carry.
    if (count <= 0 || count > PAM_MAX_NUM_MSG) {
        return PAM_CONV_ERR;
    }
    const auto *password = static_cast<const QByteArray *>(data);
    // Zeroed memory matters: a message that needs no answer keeps a null resp, and the cleanup
    // below tells filled entries from empty ones by it.
    auto *answers = static_cast<pam_response *>(std::calloc(size_t(count), sizeof(pam_response)));
    if (!answers) {
        return PAM_BUF_ERR;
    }
    for (int i = 0; i < count; ++i) {
        const int style = messages[i]->msg_style;
        if (style == PAM_PROMPT_ECHO_OFF) {
            // Each answer is its own malloc copy, because PAM releases it with free and may ask
            // more than once.
            answers[i].resp = strndup(password->constData(), size_t(password->size()));
        } else if (style == PAM_PROMPT_ECHO_ON) {
            answers[i].resp = strdup("");
        } else {
            continue; // PAM_ERROR_MSG, PAM_TEXT_INFO: nothing to answer
        }
        if (!answers[i].resp) {
            // Entry i failed, so only the ones before it can hold copies. They are wiped before
            // they are freed, with explicit_bzero because a plain memset there could be optimized
            // away. PAM gets no array on this path, so freeing it falls to this function.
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

// The PAM library, opened at the first check: the app's start doesn't load
// it (nor what it needs) for a check most runs never make.
struct PamLibrary {
    // The types come from the PAM header, so each pointer has the signature of the function it is
    // resolved from.
    decltype(&::pam_start) start = nullptr;
    decltype(&::pam_start_confdir) startConfdir = nullptr;
    decltype(&::pam_authenticate) authenticate = nullptr;
    decltype(&::pam_acct_mgmt) accountManagement = nullptr;
    decltype(&::pam_end) end = nullptr;

    // Null when the library or one of its functions is missing (logged once).
    static const PamLibrary *shared() {
        // A local static is initialized once, even when two worker threads arrive together. A
        // failure is kept as well: after one failed open, later checks answer false without trying
        // again.
        static const std::optional<PamLibrary> opened = open();
        return opened ? &*opened : nullptr;
    }

private:
    template <typename Function>
    static bool resolve(void *handle, const char *name, Function &function) {
        function = reinterpret_cast<Function>(::dlsym(handle, name));
        return function != nullptr;
    }

    static std::optional<PamLibrary> open() {
        // Kept open for the life of the process.
        void *handle = ::dlopen("libpam.so.0", RTLD_NOW | RTLD_LOCAL);
        PamLibrary library;
        // The chain stops at the first thing that fails, so no lookup runs on a null handle and
        // dlerror below still describes that failure.
        if (handle && resolve(handle, "pam_start", library.start) &&
            resolve(handle, "pam_start_confdir", library.startConfdir) &&
            resolve(handle, "pam_authenticate", library.authenticate) &&
            resolve(handle, "pam_acct_mgmt", library.accountManagement) && resolve(handle, "pam_end", library.end)) {
            return library;
        }
        const char *error = ::dlerror();
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Owner Auth"),
                    QStringLiteral("Cannot open the PAM library: ") +
                        QString::fromLocal8Bit(error ? error : "missing function"));
        return std::nullopt;
    }
};

} // namespace

PamOwnerAuthenticator::PamOwnerAuthenticator() : PamOwnerAuthenticator(Options{}) {}

PamOwnerAuthenticator::PamOwnerAuthenticator(Options options) : m_options(std::move(options)) {}

// Looks up the real user id in the user database. The name found points into the local buffer, so
// it is converted to a QString before returning.
QString PamOwnerAuthenticator::currentUserName() {
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit; 16384 bytes are used then.
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd *found = nullptr;
    // getpwuid_r returns 0 with a null result when the user has no entry, so both have to be
    // tested.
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
    const PamLibrary *pam = PamLibrary::shared();
    if (pam && !user.isEmpty() && !password.isEmpty() && !password.contains('\0')) {
        // PAM keeps the pointer to the password for its callbacks, so the array must stay alive
        // and unchanged until the transaction has ended.
        pam_conv conversation{&converse, &password};
        pam_handle_t *handle = nullptr;
        const QByteArray service = options.service.toLocal8Bit();
        const QByteArray userName = user.toLocal8Bit();
        const QByteArray configDir = options.configDir.toLocal8Bit();
        const int started = options.configDir.isEmpty()
                                ? pam->start(service.constData(), userName.constData(), &conversation, &handle)
                                : pam->startConfdir(service.constData(), userName.constData(), &conversation,
                                                    configDir.constData(), &handle);
        if (started == PAM_SUCCESS) {
            // The flag makes PAM refuse an account that has no password instead of letting it in.
            int status = pam->authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
            if (status == PAM_SUCCESS) {
                // A right password is not enough: the account step can still refuse, for example
                // when the account has expired.
                status = pam->accountManagement(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
            }
            accepted = status == PAM_SUCCESS;
            // Ends each transaction that started, accepted or not; the last status tells the
            // modules how it went when they clean up.
            pam->end(handle, status);
        }
    }
    password.fill('\0');
    return accepted;
}

QCoro::Task<bool> PamOwnerAuthenticator::verifyPassword(QString password) {
    QByteArray bytes = password.toUtf8();
    password.fill(QChar(0));
    // The task gets its own copies of the options and the bytes, and check is static, so the
    // running check does not use this object.
    QFuture<bool> checking = QtConcurrent::run(&PamOwnerAuthenticator::check, m_options, bytes);
    bytes.fill('\0');
    auto finishing = qCoro(checking).waitForFinished();
    // Suspends the coroutine, not the calling thread, until the worker has its answer.
    const bool accepted = co_await std::move(finishing);
    co_return accepted;
}
