import QtQuick

// Read-only rich text for documents the app builds itself (the summary, an
// answer, the transcript with its highlights), whose every piece of data was
// escaped on the way in. Anything else is shown with PlainText.
TextEdit {
    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.Wrap
}
