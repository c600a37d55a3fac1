/*
 * Supplies the Turkish wording of the interface as constants, together with a small helper for
 * those that carry a placeholder. Most are complete texts; some hold "{0}" and have to pass
 * through fill() or a similar replacement before display, and a few are fragments meant to be
 * joined with a value or another text. Several help texts quote button labels word for word, so a
 * changed label must be changed there too.
 */
#include "texts.h"

// The letters are not ASCII, so this file must be kept in the encoding the compiler expects, or
// the texts come out garbled. Other files' static initialisers should not read these constants,
// because the initialisation order between source files is not fixed.
const QString Texts::ALERT_CONNECTION = QStringLiteral("İnternet bağlantısı bulunamadı.");
// The compiler joins adjacent literals without adding anything, so the space before each closing
// quote is needed to keep the words apart.
const QString Texts::ALERT_ERROR =
    QStringLiteral("İşlem sırasında hata oluştu. İnternet bağlantını kontrol et. İnternet bağlantında sorun "
                   "yoksa sunuculardaki yoğunluktan kaynaklanıyor olabilir. Lütfen tekrar dene.");
const QString Texts::ALERT_PUSH_DENIED =
    QStringLiteral("Güncel bilgileri takip etmek için bildirimlerinizi açın.");
// Capitals are typed out in the label itself. Upper-casing without Turkish rules turns "i" into
// "I" instead of "İ", which would spoil labels such as "KAREKOD GİR".
const QString Texts::BUTTON_CLOSE = QStringLiteral("KAPAT");
const QString Texts::BUTTON_YES = QStringLiteral("EVET");
const QString Texts::BUTTON_NO = QStringLiteral("HAYIR");
const QString Texts::BUTTON_FULL = QStringLiteral("TAM EKRAN");
const QString Texts::BUTTON_QR = QStringLiteral("KAREKOD TARA");
const QString Texts::BUTTON_QR_TEXT = QStringLiteral("KAREKOD GİR");
// This pair moves between questions; STEP_PREVIOUS and STEP_NEXT speak of steps.
const QString Texts::BUTTON_PREVIOUS = QStringLiteral("Önceki Soru");
const QString Texts::BUTTON_NEXT = QStringLiteral("Sonraki Soru");
const QString Texts::STEP_PREVIOUS = QStringLiteral("Önceki adım");
const QString Texts::STEP_NEXT = QStringLiteral("Sonraki adım");
// Tells the user that playback continues where it stopped; RESUME_RESTART is the matching offer to
// watch from the start.
const QString Texts::RESUME_NOTICE = QStringLiteral("Kaldığın yerden devam ediliyor");
const QString Texts::RESUME_RESTART = QStringLiteral("Baştan izle");
const QString Texts::BUTTON_DOWNLOAD_ALL = QStringLiteral("Tümünü İndir");
const QString Texts::BUTTON_DELETE_ALL = QStringLiteral("Tümünü Sil");
const QString Texts::BUTTON_DOWNLOADED = QStringLiteral("İndirilmiş İçerikler");
// Despite its name the label does not offer offline use: it says "try to connect".
const QString Texts::BUTTON_OFFLINE = QStringLiteral("BAĞLANMAYI DENE");
const QString Texts::BUTTON_SEND = QStringLiteral("GÖNDER");
const QString Texts::BUTTON_WATCH = QStringLiteral("İZLE");
const QString Texts::BUTTON_CODE_ACCESS = QStringLiteral("Uygulamaya Giriş Yap");
const QString Texts::BUTTON_CODE_CLEAR = QStringLiteral("Kodu Temizle");
// 'Kod Gir' is the wording of PROMPT_QR, here and in QR_TITLE_2; the three must agree for the user
// to find the field.
const QString Texts::QR_TITLE =
    QStringLiteral("Karekod okutun veya karekodun altında bulunan kodu 'Kod Gir' alanına girin.");
const QString Texts::QR_TITLE_2 = QStringLiteral("Karekodun altında bulunan kodu 'Kod Gir' alanına girin.");
const QString Texts::ACCESS_CODE_TITLE = QStringLiteral("Çözümlere ulaşmak için aşağıya kodunuzu girin.");
const QString Texts::OR = QStringLiteral("veya");
const QString Texts::PROMPT_QR = QStringLiteral("Kod Gir");
const QString Texts::ALERT_EMPTY_TEXT = QStringLiteral("Boş alan bırakmayın.");
const QString Texts::AUTO_COMPLETE_LIST = QStringLiteral("Yazmaya başla...");
const QString Texts::PERMISSION_QR =
    QStringLiteral("Kamera izni karekod okuma için gereklidir. Lütfen ayarlardan izin verin.");
const QString Texts::PERMISSION_DB =
    QStringLiteral("Dosya erişim izni içerik kaydetmek için gereklidir. Lütfen ayarlardan izin verin.");
const QString Texts::CLEAR_ALL = QStringLiteral("TEMİZLE");
// DOWNLOAD_INFO_LABEL_1 refers to this label by its wording.
const QString Texts::DOWNLOAD_WATCH = QStringLiteral("İndir / İzle");
const QString Texts::LOADING = QStringLiteral("Yükleniyor");
// The value opens the sentence, so it has to read well as its beginning: "Soru 5" gives "Soru 5
// çözümü eklenmemiştir."
const QString Texts::ALERT_EMPTY_QUESTION = QStringLiteral("{0} çözümü eklenmemiştir.");
const QString Texts::DOWNLOAD_INFO_LABEL_1 =
    QStringLiteral("İndir / İzle ile içeriklerinizi indirerek internet bağlantısı olmadan izleyebilirsiniz. "
                   "Sonrasında uygulama içinden tekrar silebilirsiniz.");
const QString Texts::DOWNLOAD_INFO_LABEL_2 =
    QStringLiteral("Not: Sadece Tamiro Plumora teknolojisini destekleyen içerikleri indirebilirsiniz.");
// Quotes BUTTON_DOWNLOAD_ALL; keep both alike.
const QString Texts::DOWNLOAD_INFO_LABEL_3 =
    QStringLiteral("\"Tümünü İndir\" ile tek seferde tüm içeriği indirebilirsiniz.");
const QString Texts::DOWNLOAD_INFO_LABEL_4 =
    QStringLiteral("Listedeki bir içeriği indirmek için yanındaki indir ikonuna basın.");
const QString Texts::DOWNLOAD_INFO_LABEL_5 =
    QStringLiteral("Listedeki indirilmiş bir içeriği silmek için yanındaki sil ikonuna basın.");
const QString Texts::DOWNLOAD_INFO_LABEL_6 =
    QStringLiteral("Listedeki bir içeriği izlemek için oynat ikonuna basın veya içeriğin üstüne basın. Eğer "
                   "içerik indirilmediyse çevrimiçi yüklenecektir.");
// Quotes BUTTON_DELETE_ALL in the same way.
const QString Texts::DOWNLOAD_INFO_LABEL_7 =
    QStringLiteral("\"Tümünü Sil\" ile tek seferde tüm içeriği silebilirsiniz.");
const QString Texts::DOWNLOAD_COMPLETE = QStringLiteral("İçerik indirme işlemi tamamlandı.");
const QString Texts::DOWNLOAD_DELETE = QStringLiteral("İndirilmiş içeriği silmek istiyor musunuz?");
const QString Texts::DOWNLOAD_DELETE_ALL = QStringLiteral("Listedeki içeriği silmek istiyor musunuz?");
const QString Texts::DOWNLOAD_CLEAR_ALL =
    QStringLiteral("Tüm indirilen içeriği silmek istiyor musunuz? Tüm kayıtlı veriler temizlenecektir.");
// Starts with two line breaks because it is worded as a note to follow another message, set off by
// a blank line.
const QString Texts::DOWNLOAD_TYPE_ALERT =
    QStringLiteral("\n\nNot: Tamiro Plumora teknolojisini desteklemeyen içerikler indirilemez.");
// {0}: the name of the question that could not be downloaded; the names joined by ", " for several.
const QString Texts::DOWNLOAD_FAILED_ONE = QStringLiteral("{0} indirilemedi. Lütfen daha sonra tekrar dene.");
// Worded in the plural, with the names in the middle of the sentence, so a single name belongs in
// DOWNLOAD_FAILED_ONE.
const QString Texts::DOWNLOAD_FAILED_SOME =
    QStringLiteral("Şu sorular indirilemedi: {0}. Lütfen daha sonra tekrar dene.");
const QString Texts::DOWNLOAD_PANEL_TITLE = QStringLiteral("İçerik İndir / İzle");
// Ends in a colon and a space so that the count can be appended directly; DOWNLOAD_BYTES_LEFT is
// built alike for a size.
const QString Texts::DOWNLOAD_DETAIL = QStringLiteral("Kalan soru : ");
const QString Texts::DOWNLOAD_WAITING = QStringLiteral("Bağlantı bekleniyor…");
const QString Texts::DOWNLOAD_BYTES_LEFT = QStringLiteral("Kalan boyut : ");
// {0}: the size of every stored file, {1}: the free space of the device.
const QString Texts::DOWNLOADED_SIZES = QStringLiteral("Toplam {0} · Boş alan {1}");
const QString Texts::DOWNLOADED_EMPTY_ALERT = QStringLiteral("İndirilmiş içerik bulunamadı.");
const QString Texts::OFFLINE_MODE_0 = QStringLiteral(
    "İnternet bağlantınızı kontrol edin. İndirilmiş içerikleriniz varsa çevrimdışı kullanabilirsiniz.");
const QString Texts::OFFLINE_MODE_1 = QStringLiteral("İnternet bağlantınızı kontrol edin.");
const QString Texts::ALERT_AVAILABLE_SPACE =
    QStringLiteral("İndirilme işlemine devam edilemiyor. Cihazınızda yeterli alan yok.");
const QString Texts::SHARE_OFFLINE = QStringLiteral("Çevrimdışı modda paylaşım yapamazsınız.");
// Only the placeholder: fill() returns the given value unchanged, and wording can be added around
// it here without touching callers.
const QString Texts::SHARE_WATCH = QStringLiteral("{0}");
const QString Texts::TITLE_COMMENT = QStringLiteral("Yorum gönder");
const QString Texts::PROMPT_MAIL = QStringLiteral("E - posta");
const QString Texts::PROMPT_NAME = QStringLiteral("Ad Soyad");
const QString Texts::PROMPT_COMMENT = QStringLiteral("Yorum gir...");
const QString Texts::SCAN_NO_CODE =
    QStringLiteral("Seçilen resimde karekod bulunamadı. Başka bir resim seçin.");
const QString Texts::DEEP_LINK_MISSING = QStringLiteral("Paylaşılan soru bulunamadı.");

QString Texts::fill(const QString &text, const QString &value)
{
    // Replaces each "{0}" in a copy and leaves the constant alone. A text without "{0}" comes back
    // as it was, and "{1}" stays in place, so DOWNLOADED_SIZES needs a second replacement.
    return QString(text).replace(QStringLiteral("{0}"), value);
}
