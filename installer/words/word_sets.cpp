// The installer's texts, one set a language.
#include "installer/words/words.h"

namespace marquo::installer {

// Keys are matched exactly by `Words::pick`, which cuts a preferred language tag to two
// characters, so a new set needs a two-letter lower-case key to be found that way. The "en" set
// must stay: `pick` falls back to it with `at`, which throws when the key is absent.
const std::map<std::string, Words>& Words::all() {
  // Built on the first call and constant from then on; C++ makes that first initialization safe
  // across threads. Designated initializers must follow the field order of `Words`, and a field
  // left out becomes an empty string, which would show as a blank text in the window. Neighbouring
  // literals are joined without a separator, so a space between two pieces has to stand inside one
  // of them. Two entries with the same key would leave one set in the map, without an error.
  static const std::map<std::string, Words> sets = {
      {"ko",
       {
           .done = "이제 Marquo!가 화면 보호기예요",
           .link = "화면 보호기를 계정에 연결하려면 화면 보호기 [옵션] 아래에 보이는 코드를 웹 컨트롤에 "
                   "입력하세요.",
           .preview = "다시 보기",
           .close = "닫기",
           .almost = "거의 다 됐어요",
           .choose = "열린 화면 보호기 설정에서 [사용자 설정]을 누르고\nMarquo!를 고르세요.",
           .wall = "어울리는 바탕화면도 함께 설정",
           .drawing = "바탕화면을 그리는 중…",
           .wallDone = "바탕화면도 바꿨어요. 되돌리려면 시스템 설정 → 배경화면에서 다른 그림을 고르세요.",
           .wallFailed = "바탕화면을 설정하지 못했어요.",
       }},
      {"en",
       {
           .done = "Marquo! is now your screen saver",
           .link = "To link the screen saver to your account, enter the code shown under the screen saver's "
                   "Options in the web control.",
           .preview = "Preview Again",
           .close = "Close",
           .almost = "Almost there",
           .choose = "In the Screen Saver settings that just opened, choose Custom,\nthen pick Marquo!.",
           .wall = "Also set the matching wallpaper",
           .drawing = "Drawing the wallpaper…",
           .wallDone = "Wallpaper set. To change it back, pick another in System Settings → Wallpaper.",
           .wallFailed = "The wallpaper could not be set.",
       }},
      {"ja",
       {
           .done = "Marquo! がスクリーンセーバーになりました",
           .link = "スクリーンセーバーをアカウントにリンクするには、スクリーンセーバーの［オプション］の下に"
                   "表示されるコードをWebコントロールに入力してください。",
           .preview = "もう一度見る",
           .close = "閉じる",
           .almost = "あと少しです",
           .choose = "開いたスクリーンセーバー設定で［カスタム］を選び、\nMarquo! を選んでください。",
           .wall = "おそろいの壁紙も設定する",
           .drawing = "壁紙を描いています…",
           .wallDone =
               "壁紙も変更しました。元に戻すには、システム設定 →［壁紙］でほかの壁紙を選んでください。",
           .wallFailed = "壁紙を設定できませんでした。",
       }},
      {"de",
       {
           .done = "Marquo! ist jetzt dein Bildschirmschoner",
           .link =
               "Um den Bildschirmschoner mit deinem Konto zu verbinden, gib den Code, der unter den Optionen "
               "des Bildschirmschoners angezeigt wird, in der Web-Steuerung ein.",
           .preview = "Nochmal ansehen",
           .close = "Schließen",
           .almost = "Fast geschafft",
           .choose =
               "Wähle in den eben geöffneten Bildschirmschoner-Einstellungen „Eigene“\nund dann Marquo!.",
           .wall = "Auch das passende Hintergrundbild festlegen",
           .drawing = "Hintergrundbild wird gezeichnet …",
           .wallDone =
               "Hintergrundbild festgelegt. Zurück geht es unter Systemeinstellungen → Hintergrundbild.",
           .wallFailed = "Das Hintergrundbild konnte nicht festgelegt werden.",
       }},
      {"es",
       {
           .done = "Marquo! ya es tu salvapantallas",
           .link = "Para vincular el salvapantallas con tu cuenta, introduce en el control web el código que "
                   "aparece en las Opciones del salvapantallas.",
           .preview = "Ver de nuevo",
           .close = "Cerrar",
           .almost = "Ya casi está",
           .choose = "En los ajustes del salvapantallas que se acaban de abrir, elige Personalizado\ny luego "
                     "Marquo!.",
           .wall = "Poner también el fondo de pantalla a juego",
           .drawing = "Dibujando el fondo de pantalla…",
           .wallDone =
               "Fondo de pantalla puesto. Para volver atrás, elige otro en Ajustes del Sistema → Fondo de "
               "pantalla.",
           .wallFailed = "No se pudo poner el fondo de pantalla.",
       }},
  };
  // Returned by reference, and `pick` and `now` pass on references to sets inside this map. They
  // stay valid because the map is static and is not changed after it is built; returning a local
  // copy instead would leave them dangling.
  return sets;
}

}  // namespace marquo::installer
