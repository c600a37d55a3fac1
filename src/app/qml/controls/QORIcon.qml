pragma ComponentBehavior: Bound
import QtQuick
import QOR

// An icon of the theme by name, drawn from the Material icons font in the given colour. The seven
// speed icons ("tempo0" to "tempo6") show their speed in bold Quicksand.
Text {
    id: icon
    property string name
    property real size: 24
    readonly property string tempo: QORTheme.tempoLabel(name)

    text: tempo !== "" ? tempo : QORTheme.iconGlyph(name)
    color: QORTheme.black
    font.family: tempo !== "" ? QORTheme.fontFamily : QORTheme.iconFontFamily
    font.bold: tempo !== ""
    font.pixelSize: tempo !== "" ? Math.round(size * 0.6) : size
    font.capitalization: Font.MixedCase
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
