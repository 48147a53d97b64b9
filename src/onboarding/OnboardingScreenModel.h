#pragma once

#include "onboarding/OnboardingViewModel.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

// The first-run screen over OnboardingViewModel: the shown page's texts,
// features or permission cards with their status buttons, the page dots,
// the navigation, Skip, and what the page's illustration draws.
class OnboardingScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY changed)
    Q_PROPERTY(int pageCount READ pageCount CONSTANT)
    Q_PROPERTY(QString pageID READ pageID NOTIFY changed)
    Q_PROPERTY(QString eyebrow READ eyebrow NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(QVariantList features READ features NOTIFY changed)
    Q_PROPERTY(QVariantList permissionCards READ permissionCards NOTIFY changed)
    Q_PROPERTY(bool showsPermissions READ showsPermissions NOTIFY changed)
    Q_PROPERTY(QVariantList dots READ dots NOTIFY changed)
    Q_PROPERTY(bool showsBack READ showsBack NOTIFY changed)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY changed)
    Q_PROPERTY(QVariantMap illustration READ illustration NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    // Made by the view: the standard pages, the system permissions, the shared analytics.
    explicit OnboardingScreenModel(QObject *parent = nullptr);
    // Empty arguments take the defaults above.
    OnboardingScreenModel(std::optional<QList<OnboardingPage>> pages, PermissionManaging *permissions,
                          OnboardingViewModel::Track track, QObject *parent = nullptr);

    OnboardingViewModel &model() const { return *m_model; }

    int currentIndex() const { return m_model->currentIndex(); }
    void setCurrentIndex(int index) { m_model->setCurrentIndex(index); }
    int pageCount() const { return m_model->pageCount(); }
    QString pageID() const { return m_model->currentPage().id; }
    QString eyebrow() const { return m_model->currentPage().eyebrowText.localized(); }
    QString title() const { return m_model->currentPage().titleText.localized(); }
    QString detail() const { return m_model->currentPage().detailText.localized(); }
    QVariantList features() const;
    QVariantList permissionCards() const;
    bool showsPermissions() const { return !m_model->currentPage().permissions.isEmpty(); }
    QVariantList dots() const;
    bool showsBack() const { return m_model->currentIndex() > 0; }
    QString primaryTitle() const { return m_model->primaryButtonTitle(); }
    QVariantMap illustration() const;
    static QVariantMap illustrationOf(OnboardingPage::Illustration type);
    QVariantMap texts() const;

    // The shown page: its analytics, then its permission statuses.
    Q_INVOKABLE void pageShown();
    Q_INVOKABLE void applicationActivated();
    Q_INVOKABLE void forward();
    Q_INVOKABLE void back();
    Q_INVOKABLE void skip();
    Q_INVOKABLE void requestPermission(int card);

Q_SIGNALS:
    void changed();
    // The onboarding is over (last page or Skip).
    void finished();

private:
    std::unique_ptr<OnboardingViewModel> m_model;
    OnboardingViewModel::Track m_track;
};
