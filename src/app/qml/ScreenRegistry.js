.pragma library

// The nine screens by id, each with its view in screens/. Main.qml creates every view once, when
// the first screen is set. A screen of a later issue plugs in by replacing its view file (keep the
// signals of QORScreen.qml) and adding its files to QOR_SCREEN_QML in src/app/CMakeLists.txt; its
// navigation row is in Main's wiring table (src/core/screens/main.cpp).
var screens = [
    { id: "SCREEN_LIST", file: "screens/ScreenList.qml" },
    { id: "SCREEN_QUESTION_LIST", file: "screens/ScreenQuestionList.qml" },
    { id: "SCREEN_SOLUTION", file: "screens/ScreenSolution.qml" },
    { id: "SCREEN_DOWNLOAD_INFO", file: "screens/ScreenDownloadInfo.qml" },
    { id: "SCREEN_DOWNLOADED_LIST", file: "screens/ScreenDownloadedList.qml" },
    { id: "SCREEN_DOWNLOADED_QUESTION_LIST", file: "screens/ScreenDownloadedQuestionList.qml" },
    { id: "SCREEN_COMMENT", file: "screens/ScreenComment.qml" },
    { id: "SCREEN_QR", file: "screens/ScreenQR.qml" },
    { id: "SCREEN_CODE", file: "screens/ScreenCode.qml" }
];
