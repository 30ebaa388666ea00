/*
 * Holds the interface's wording as maps keyed by two-letter language code, one function for each
 * table. Each map is built on the first call of its function and kept until the process ends, so
 * the returned reference stays valid and callers share one copy. Rows are filled by position, so
 * the order of strings within a row ties each translation to its meaning. The first three tables
 * have an English row; the single-word tables and the motion names have none.
 */
#include "saver/words/word_tables.h"

namespace marquo::Words {

// A row is twelve separate strings followed by a nested list of thirteen effect names. The effects
// stand in the same order in every language, "None" first and "Sun & Moon" last, so a new effect
// must go in at the same place in all five rows.
const std::map<std::string, Words>& all() {
  // Swapping two strings of a row still compiles and just shows the wrong label. Neighbouring
  // literals without a comma join into one string, as the German server message does; a comma
  // between its halves would shift what follows.
  static const std::map<std::string, Words> table{
      {"ko",
       {"기기 떼기",
        "서버에 잠시 닿지 않아요 · 보이는 그대로 두고 저절로 다시 이어요",
        "웹 관리에서 이 코드를 넣으세요",
        "계정에 이어져 있어요",
        "닫기",
        "시계 아래",
        "날짜",
        "디데이",
        "효과",
        "글자 색",
        "새 버전이 나왔어요",
        "내려받기",
        {"없음", "별", "하트", "비", "눈", "불꽃놀이", "색종이", "무대 조명", "이퀄라이저", "오로라",
         "테두리 전구", "디지털 레인", "해와 달"}}},
      {"en",
       {"Unlink device",
        "Can't reach the server for a moment · keeping your screen and reconnecting by itself",
        "Enter this code in web control",
        "Linked to your account",
        "Close",
        "Under the clock",
        "Date",
        "D-day",
        "Effect",
        "Text color",
        "A new version is available",
        "Download",
        {"None", "Stars", "Hearts", "Rain", "Snow", "Fireworks", "Confetti", "Stage Lights", "Equalizer",
         "Aurora", "Marquee", "Digital Rain", "Sun & Moon"}}},
      {"ja",
       {"デバイスを外す",
        "サーバーに一時的につながりません · 画面はそのままで、自動でつなぎ直します",
        "このコードをウェブ管理に入力してください",
        "アカウントにつながっています",
        "閉じる",
        "時計の下",
        "日付",
        "D-day",
        "効果",
        "文字の色",
        "新しいバージョンがあります",
        "ダウンロード",
        {"なし", "星", "ハート", "雨", "雪", "花火", "紙吹雪", "ステージライト", "イコライザー", "オーロラ",
         "電球フレーム", "デジタルレイン", "太陽と月"}}},
      {"de",
       {"Gerät trennen",
        "Server gerade nicht erreichbar · dein Bildschirm bleibt, die Verbindung kommt von selbst "
        "zurück",
        "Gib diesen Code in der Web-Verwaltung ein",
        "Mit deinem Konto verbunden",
        "Schließen",
        "Unter der Uhr",
        "Datum",
        "D-day",
        "Effekt",
        "Textfarbe",
        "Eine neue Version ist da",
        "Laden",
        {"Ohne", "Sterne", "Herzen", "Regen", "Schnee", "Feuerwerk", "Konfetti", "Bühnenlicht", "Equalizer",
         "Polarlicht", "Lichterrahmen", "Digitaler Regen", "Sonne & Mond"}}},
      {"es",
       {"Desvincular dispositivo",
        "No se llega al servidor por un momento · tu pantalla se queda y se reconecta sola",
        "Introduce este código en la gestión web",
        "Vinculado a tu cuenta",
        "Cerrar",
        "Bajo el reloj",
        "Fecha",
        "D-day",
        "Efecto",
        "Color del texto",
        "Hay una versión nueva",
        "Descargar",
        {"Ninguno", "Estrellas", "Corazones", "Lluvia", "Nieve", "Fuegos artificiales", "Confeti",
         "Luces de escenario", "Ecualizador", "Aurora", "Marquesina", "Lluvia digital", "Sol y luna"}}},
  };
  return table;
}

// Five strings a row, in the order of the English one: "Show", "Clock", "Text", "Your message",
// "Scroll".
const std::map<std::string, TextWords>& textWords() {
  static const std::map<std::string, TextWords> table{
      {"ko", {"표시", "시계", "문구", "전광판에 띄울 문구", "흐르기"}},
      {"en", {"Show", "Clock", "Text", "Your message", "Scroll"}},
      {"ja", {"表示", "時計", "フレーズ", "表示するフレーズ", "流れる"}},
      {"de", {"Anzeige", "Uhr", "Text", "Deine Nachricht", "Laufen"}},
      {"es", {"Mostrar", "Reloj", "Texto", "Tu mensaje", "Desplazar"}},
  };
  return table;
}

// Ten strings a row: the last two are whole messages, one for a position that could not be had and
// one telling where to turn the service on, so they must stay in the final places.
const std::map<std::string, PlaceWords>& placeWords() {
  static const std::map<std::string, PlaceWords> table{
      {"ko",
       {"위치", "위치 서비스", "직접 정함", "인터넷 주소 기준", "위치 다시 받기", "자동으로", "도시 검색 ⏎",
        "찾는 도시가 없어요", "지금은 위치를 받지 못했어요",
        "시스템 설정 → 개인정보 보호 및 보안 → 위치 서비스에서 켜세요"}},
      {"en",
       {"Location", "Location Services", "Set by you", "By internet address", "Refresh location",
        "Use automatic", "Search city ⏎", "No match", "Couldn't get your location just now",
        "Turn it on in System Settings → Privacy & Security → Location Services"}},
      {"ja",
       {"位置", "位置情報サービス", "手動で指定", "インターネットアドレスから", "位置を再取得", "自動に戻す",
        "都市を検索 ⏎", "見つかりません", "今は位置を取得できませんでした",
        "システム設定 → プライバシーとセキュリティ → 位置情報サービスでオンにしてください"}},
      {"de",
       {"Standort", "Ortungsdienste", "Selbst gewählt", "Nach Internetadresse", "Neu orten", "Automatisch",
        "Stadt suchen ⏎", "Kein Treffer", "Standort gerade nicht verfügbar",
        "Aktivieren unter Systemeinstellungen → Datenschutz & Sicherheit → Ortungsdienste"}},
      {"es",
       {"Ubicación", "Localización", "Elegida por ti", "Por dirección de internet", "Actualizar",
        "Automática", "Buscar ciudad ⏎", "Sin resultados", "No se pudo obtener la ubicación",
        "Actívala en Ajustes del Sistema → Privacidad y seguridad → Localización"}},
  };
  return table;
}

// No "en" row: a lookup with find gives end() for English, and at() would throw, so a caller needs
// its own English word.
const std::map<std::string, std::string>& musicWord() {
  static const std::map<std::string, std::string> table{
      {"ko", "음악"}, {"ja", "音楽"}, {"de", "Musik"}, {"es", "Música"}};
  return table;
}

// Keyed like the music word, with English again absent; the caller must handle a missing key.
const std::map<std::string, std::string>& weatherWord() {
  static const std::map<std::string, std::string> table{
      {"ko", "날씨 소리"}, {"ja", "天気の音"}, {"de", "Wettergeräusche"}, {"es", "Sonidos del tiempo"}};
  return table;
}

// A language added to the interface needs a row here as well, or it is treated like English and
// finds nothing.
const std::map<std::string, std::string>& volumeWord() {
  static const std::map<std::string, std::string> table{
      {"ko", "음량"}, {"ja", "音量"}, {"de", "Lautstärke"}, {"es", "Volumen"}};
  return table;
}

// The wording differs in length between languages, from "Tiempo real" to "Echtes Wetter", so a
// layout should not count on one width.
const std::map<std::string, std::string>& realWord() {
  static const std::map<std::string, std::string> table{
      {"ko", "실제 날씨"}, {"ja", "実際の天気"}, {"de", "Echtes Wetter"}, {"es", "Tiempo real"}};
  return table;
}

// Labels the setting whose two choices are in the motion names below; the two tables cover the
// same four languages.
const std::map<std::string, std::string>& motionWord() {
  static const std::map<std::string, std::string> table{
      {"ko", "글자 움직임"}, {"ja", "文字の動き"}, {"de", "Textbewegung"}, {"es", "Movimiento del texto"}};
  return table;
}

// Index 0 is the still choice and index 1 the swinging one: "de" gives "Still", then "Schwingen".
// Reversing a pair would swap the labels in that language alone.
const std::map<std::string, std::array<std::string, 2>>& motionNames() {
  static const std::map<std::string, std::array<std::string, 2>> table{
      {"ko", {"멈춤", "흔들기"}},
      {"ja", {"止める", "揺れる"}},
      {"de", {"Still", "Schwingen"}},
      {"es", {"Quieto", "Vaivén"}},
  };
  return table;
}

}  // namespace marquo::Words
