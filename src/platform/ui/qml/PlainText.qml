import QtQuick

// The kit's text: shown exactly as written. Titles, tags, names, messages and
// anything else that comes from data never turn into markup here, so a string
// such as "<img src=…>" is drawn as those characters and fetches nothing.
Text {
    textFormat: Text.PlainText
}
