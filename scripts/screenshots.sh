#!/usr/bin/env bash
# Makes the game take its own screenshots for the README: each picture is a windowed run under
# Xvfb with an input script that plays the game up to the moment and takes the screenshot itself.
# The pictures go to docs/screenshots/*.png. Usage: scripts/screenshots.sh [WIDTH HEIGHT]
# (default 960 540). TB_GAME names the program (default build/src/app/tank-battle); TB_SHOTS, a
# list of picture names, takes only those.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
game=${TB_GAME:-$root/build/src/app/tank-battle}
width=${1:-960}
height=${2:-540}
out=$root/docs/screenshots
[[ -x $game ]] || { echo "screenshots: no program at $game (build it first: make)" >&2; exit 1; }
command -v xvfb-run > /dev/null || { echo "screenshots: xvfb-run is missing (apt-get install xvfb)" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Screen points in scripts are pixels of a 1280 x 720 screen, scaled to the chosen size.
sx() { echo $(( $1 * width / 1280 )); }
sy() { echo $(( $1 * height / 720 )); }

# shot NAME SCENE ACTIONS: runs SCENE with the script's ACTIONS (a JSON list without brackets),
# which end with the screenshot NAME.png; copies the picture to docs/screenshots/NAME.png.
shot() {
  local name=$1 scene=$2 actions=$3
  local data=$work/$name
  [[ -z ${TB_SHOTS:-} || " $TB_SHOTS " == *" $name "* ]] || return 0
  mkdir -p "$data"
  printf '{"actions": [%s]}\n' "$actions" > "$work/$name.json"
  echo "screenshots: $name ($scene)"
  SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 ${width}x${height}x24 -nolisten tcp" \
    "$game" --scene "$scene" --width "$width" --height "$height" --seed 3 --date 2026-03-01 \
    --data-dir "$data" --script "$work/$name.json" > "$work/$name.log" 2>&1 ||
    { echo "screenshots: $name failed:" >&2; tail -20 "$work/$name.log" >&2; return 1; }
  [[ -f $data/$name.png ]] || { echo "screenshots: $name: no picture was written" >&2; tail -20 "$work/$name.log" >&2; return 1; }
  cp "$data/$name.png" "$out/$name.png"
  echo "screenshots: docs/screenshots/$name.png ($(( $(stat -c %s "$out/$name.png") / 1024 )) KB)"
}

# The shop with its turning preview tank.
shot shop Menu '{"at": 2.4, "tap": "Menu_Canvas/Daily_Window/Frame/Button_Close"},
  {"at": 2.8, "tap": "Button_Hint_Close"}, {"at": 3.2, "tap": "Button_Shop"},
  {"at": 5.0, "screenshot": "shop.png"}, {"at": 5.5, "quit": true}'

# The menu on the first start: the advert and the calendar closed, the controls card showing.
shot menu Menu '{"at": 2.4, "tap": "Menu_Canvas/Daily_Window/Frame/Button_Close"},
  {"at": 4.5, "screenshot": "menu.png"}, {"at": 5.0, "quit": true}'

# The options window on its display page.
shot options Menu '{"at": 2.4, "tap": "Menu_Canvas/Daily_Window/Frame/Button_Close"},
  {"at": 2.8, "tap": "Button_Hint_Close"}, {"at": 3.2, "tap": "Button_Options"}, {"at": 3.6, "tap": "Tab_Display"},
  {"at": 4.5, "screenshot": "options.png"}, {"at": 5.0, "quit": true}'

# The controls page of the options, waiting for the key to give Fire.
shot controls Menu '{"at": 2.4, "tap": "Menu_Canvas/Daily_Window/Frame/Button_Close"},
  {"at": 2.8, "tap": "Button_Hint_Close"}, {"at": 3.2, "tap": "Button_Options"}, {"at": 3.6, "tap": "Tab_Controls"},
  {"at": 4.0, "tap": "Options_Panel/Window/Options_Controls/List/Row_Button_Fire/Key"},
  {"at": 4.5, "screenshot": "controls.png"}, {"at": 5.0, "quit": true}'

# The result screen with the battle's figures: the plains battle played as the playthrough test
# plays it, up to its result.
result_actions=$(sed -e '1d;$d' "$root/tests/scenarios/menu_plains_result_menu.json" | grep -v 'Button_Menu\|"quit"')
shot result Menu "$result_actions {\"at\": 118.0, \"screenshot\": \"result.png\"}, {\"at\": 118.5, \"quit\": true}"

# The daily reward calendar as the first start opens it.
shot calendar Menu '{"at": 3.5, "screenshot": "calendar.png"}, {"at": 4.0, "quit": true}'

# A battle from the tank camera: the player drives out with the allies.
shot battle Battle_Plains '{"at": 4.5, "key_down": "w"}, {"at": 9.0, "key_up": "w"},
  {"at": 9.5, "screenshot": "battle.png"}, {"at": 10.0, "quit": true}'

# The gun sight held on a locked target.
shot gun_sight Battle_Training "{\"at\": 3.0, \"tap\": [$(sx 640), $(sy 440)]}, {\"at\": 5.0, \"down\": \"Button_Aim\", \"finger\": 1},
  {\"at\": 7.5, \"screenshot\": \"gun_sight.png\"}, {\"at\": 8.0, \"quit\": true}"

# A burning wreck: the locked target shot until it is destroyed.
shot wreck Battle_Training "{\"at\": 3.0, \"tap\": [$(sx 640), $(sy 440)]}, {\"at\": 6.0, \"key_down\": \"f\"},
  {\"at\": 19.0, \"key_up\": \"f\"}, {\"at\": 21.5, \"screenshot\": \"wreck.png\"}, {\"at\": 22.0, \"quit\": true}"

# The lock controls while a target is locked: cycle left and right, release; the damage a shot
# would deal under the target, the own durability at the bottom.
shot lock_controls Battle_Training '{"at": 3.0, "tap": "Button_Lock_Right", "finger": 2}, {"at": 5.5, "screenshot": "lock_controls.png"},
  {"at": 6.0, "quit": true}'

# The score tables unfolded by a tap on their titles, naming the tanks as the player knows them.
shot score_tables Battle_Plains '{"at": 4.0, "tap": "Allies_List", "finger": 2}, {"at": 5.5, "screenshot": "score_tables.png"},
  {"at": 6.0, "quit": true}'

# The options (volumes, display with the frame-rate counter) opened from the pause screen.
shot pause_options Battle_Plains '{"at": 7.0, "tap": "Button_Pause", "finger": 2},
  {"at": 8.0, "tap": "Pause_Screen/Panel/Button_Options", "finger": 3},
  {"at": 9.0, "tap": "Pause_Screen/Options_Panel/Window/Tabs/Tab_Display", "finger": 4},
  {"at": 10.5, "screenshot": "pause_options.png"}, {"at": 11.0, "quit": true}'

# The boundary wall: the player turns right and holds forward until the wall stops the tank; the
# warning is up.
shot boundary Battle_Plains '{"at": 4.5, "key_down": "d"}, {"at": 5.45, "key_up": "d"}, {"at": 5.5, "key_down": "w"},
  {"at": 44.0, "screenshot": "boundary.png"}, {"at": 44.5, "quit": true}'

# The training ground's guide: driven, locked and fired, the last step counts the targets; then the
# result once all three are destroyed.
training='{"at": 6.0, "key_down": "w"}, {"at": 11.0, "key_up": "w"}, {"at": 11.0, "key_down": "space"}, {"at": 12.0, "key_up": "space"},
  {"at": 13.0, "key_down": "tab"}, {"at": 13.1, "key_up": "tab"}, {"at": 13.5, "key_down": "f"},
  {"at": 32.0, "key_down": "tab"}, {"at": 32.1, "key_up": "tab"}, {"at": 62.0, "key_down": "tab"}, {"at": 62.1, "key_up": "tab"},
  {"at": 92.0, "key_down": "tab"}, {"at": 92.1, "key_up": "tab"}'
shot training_guide Battle_Training "$training, {\"at\": 21.0, \"screenshot\": \"training_guide.png\"}, {\"at\": 21.5, \"quit\": true}"
shot training_result Battle_Training "$training, {\"at\": 125.0, \"screenshot\": \"training_result.png\"}, {\"at\": 125.5, \"quit\": true}"
