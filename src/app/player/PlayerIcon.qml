pragma ComponentBehavior: Bound
import QtQuick
import QOR

// An icon of the player by its theme name: a glyph of the icon font, or for the speeds the speed's
// label, in the icon colour or the given tint. Without a theme (the lesson tool), the icon font's
// own ligatures and the same speed labels stand in.
Text {
    id: icon

    property string name
    property QORTheme theme: null
    property color tint: "transparent"

    readonly property var fallbackLigatures: ({
        "play": "play_arrow", "pause": "pause", "fullscreen-on": "fullscreen_exit",
        "fullscreen-off": "fullscreen", "close": "close",
        "step-previous": "skip_previous", "step-next": "skip_next"
    })
    readonly property var fallbackSpeeds: ["0.5x", "0.75x", "1x", "1.25x", "1.5x", "1.75x", "2x"]
    readonly property string speedLabel: {
        if (theme)
            return theme.tempoLabel(name);
        const m = /^tempo([0-6])$/.exec(name);
        return m ? fallbackSpeeds[Number(m[1])] : "";
    }
    readonly property color iconColor: theme ? theme.black : "#424242"

    text: speedLabel !== "" ? speedLabel : (theme ? theme.iconGlyph(name) : (fallbackLigatures[name] || ""))
    color: tint.a > 0 ? tint : iconColor
    font.family: speedLabel !== "" ? (theme ? theme.fontFamily : "Quicksand") : (theme ? theme.iconFontFamily : "Material Icons")
    font.bold: speedLabel !== ""
    font.pixelSize: speedLabel !== "" ? 15 : 24
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
