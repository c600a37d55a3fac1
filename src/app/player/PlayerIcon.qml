import QtQuick

// An icon of the player by its theme name: a glyph of the icon font, or for the speeds the speed's
// label, in the icon colour or the given tint.
Text {
    id: icon

    property string name
    property var theme: null
    property color tint: "transparent"

    readonly property string speedLabel: theme ? theme.tempoLabel(name) : ""
    readonly property color iconColor: theme ? theme.black : "#424242"

    text: speedLabel !== "" ? speedLabel : (theme ? theme.iconGlyph(name) : name)
    color: tint.a > 0 ? tint : iconColor
    font.family: speedLabel !== "" || !theme ? (theme ? theme.fontFamily : "Quicksand") : theme.iconFontFamily
    font.bold: speedLabel !== ""
    font.pixelSize: speedLabel !== "" ? 15 : 24
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
