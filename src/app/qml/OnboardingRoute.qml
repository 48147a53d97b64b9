import QtQuick
import Corvane.App
import Corvane.Onboarding

// The onboarding after the first sign-in. MainWindow loads it by address, so
// the onboarding module's files are read when it first shows.
OnboardingScreen {
    id: onboarding

    required property AppRootModel app

    model: OnboardingScreenModel {
        onFinished: onboarding.app.finishOnboarding()
    }
}
