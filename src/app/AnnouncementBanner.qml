import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import core.widgets
import core.design
import app

// The remote announcement, then the newer-version notice; each put away by its action.
Column {
    id: banner

    readonly property AnnouncementBannerModel viewModel: AnnouncementBannerModel {}

    objectName: "announcementBanner"
    width: parent ? parent.width : 0

    Rectangle {
        objectName: "announcementBar"
        visible: banner.viewModel.announcementShown
        width: parent.width
        height: visible ? Math.max(44, announcementRow.implicitHeight + 12) : 0
        color: AppColors.primary
        RowLayout {
            id: announcementRow
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 12
            AppIcon { name: "campaign"; size: 20; color: "white" }
            Label {
                objectName: "announcementText"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "white"
                text: banner.viewModel.announcement
            }
            LabelButton {
                objectName: "announcementOk"
                flat: true
                text: "OK"
                Material.foreground: "white"
                onClicked: banner.viewModel.dismissAnnouncement()
            }
        }
    }

    Rectangle {
        objectName: "versionNoticeBar"
        visible: banner.viewModel.versionNoticeShown
        width: parent.width
        height: visible ? Math.max(44, noticeRow.implicitHeight + 12) : 0
        color: "#2E7D32"
        RowLayout {
            id: noticeRow
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 12
            AppIcon { name: "system_update"; size: 20; color: "white" }
            Label {
                objectName: "versionNoticeText"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "white"
                text: banner.viewModel.versionNoticeText
            }
            LabelButton {
                objectName: "versionNoticeLater"
                flat: true
                text: "LATER"
                Material.foreground: "white"
                onClicked: banner.viewModel.dismissUpdate()
            }
        }
    }
}
