// The sample words of the built-in library, one column a language.
#include "engine/content/samples.h"

namespace marquo::Samples {

const std::map<std::string, W>& words() {
  // The lambda runs on the first call and the language makes that initialization thread-safe. The
  // table is never changed afterwards, so references into it stay valid.
  static const std::map<std::string, W> table = [] {
    std::map<std::string, W> t;
    // The values are matched to W's members by position alone. Most are plain strings, so a
    // swapped or missing one can still compile and put words on the wrong sign; a change to W's
    // order has to be made in every language here.
    t["ko"] = W{"OPEN",
                "CLOSED",
                "어서 오세요",
                "잠시 자리 비움",
                {"COFFEE", "TAKE OUT"},
                {"오늘의 메뉴", "김치찌개 9,000원"},
                {"SALE", "50%"},
                "조용히 해 주세요",
                {"HAPPY", "DAY"},
                {"CHEERS", "!"},
                "HAPPY NEW YEAR",
                "새해까지",
                "가게",
                "파티",
                "쉬는 시간"};
    // This entry must stay: wordsFor falls back to it with at(), which throws when the key is
    // missing.
    t["en"] = W{"OPEN",
                "CLOSED",
                "WELCOME",
                "BE RIGHT BACK",
                {"COFFEE", "TO GO"},
                {"TODAY'S SPECIAL", "Soup & Bread $8"},
                {"SALE", "50% OFF"},
                "QUIET PLEASE",
                {"HAPPY", "DAY"},
                {"CHEERS", "!"},
                "HAPPY NEW YEAR",
                "New Year",
                "Shop",
                "Party",
                "Break"};
    t["ja"] = W{"OPEN",
                "CLOSED",
                "いらっしゃいませ",
                "ただいま離席中",
                {"COFFEE", "テイクアウト"},
                {"本日のおすすめ", "日替わりランチ 900円"},
                {"SALE", "50%OFF"},
                "お静かにお願いします",
                {"HAPPY", "DAY"},
                {"乾杯", "!"},
                "あけましておめでとう",
                "お正月まで",
                "お店",
                "パーティー",
                "休憩"};
    t["de"] = W{"GEÖFFNET",
                "GESCHLOSSEN",
                "HERZLICH WILLKOMMEN",
                "BIN GLEICH ZURÜCK",
                {"KAFFEE", "TO GO"},
                {"TAGESGERICHT", "Gulasch 9,50 €"},
                {"SALE", "\u221250 %"},
                "BITTE RUHE",
                {"SCHÖNEN", "TAG!"},
                {"PROST", "!"},
                "FROHES NEUES JAHR",
                "Neujahr",
                "Laden",
                "Party",
                "Pause"};
    t["es"] = W{"ABIERTO",
                "CERRADO",
                "BIENVENIDOS",
                "VUELVO ENSEGUIDA",
                {"CAFÉ", "PARA LLEVAR"},
                {"MENÚ DEL DÍA", "Paella 12 €"},
                {"REBAJAS", "\u221250 %"},
                "SILENCIO, POR FAVOR",
                {"¡FELIZ", "DÍA!"},
                {"¡SALUD", "!"},
                "FELIZ AÑO NUEVO",
                "Año Nuevo",
                "Tienda",
                "Fiesta",
                "Descanso"};
    return t;
  }();
  return table;
}

}  // namespace marquo::Samples
