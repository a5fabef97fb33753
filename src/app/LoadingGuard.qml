import QtQuick
import app
import core.widgets

// "/loading": the splash with "Loading..." while the sign-in state loads.
SplashScreen {
    message: "Loading..."
    readonly property LoadingGuardModel viewModel: LoadingGuardModel {}
}
