import QtQuick

// The kit's text: shown exactly as written. Titles, tags, names, messages and
// anything else that comes from data never turn into markup here, so a string
// such as "<img src=…>" is drawn as those characters and fetches nothing.
// Screen readers read it as it shows (a view marks its headings with
// Accessible.role: Accessible.Heading; a button's own label is left out, the
// button carries the name).
Text {
    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
