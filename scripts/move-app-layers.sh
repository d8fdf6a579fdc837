#!/bin/bash
# Moves the files of src/app into the folders of the layer table (scripts/layers.table) and
# rewrites every include and path that names them. Re-runnable: a move whose source is gone (done
# already) or whose target exists is skipped; a file that a newer tree no longer has is skipped.
# Usage: scripts/move-app-layers.sh [CHECKOUT]   (default: the checkout of the current folder)
set -euo pipefail
cd "${1:-$(git rev-parse --show-toplevel)}"
[ -d src/app ] || { echo "error: $(pwd) has no src/app" >&2; exit 2; }

# FROM TO, paths below src/app. A folder moves every file below it.
MOVES=(
  # core: records and constants, the leaf files of the root
  "Const.h core/Const.h"            "Const.cpp core/Const.cpp"
  "CString.h core/CString.h"        "CString.cpp core/CString.cpp"
  "GlobalDef.h core/GlobalDef.h"    "GlobalDef.cpp core/GlobalDef.cpp"
  "config.h core/config.h"          "config.cpp core/config.cpp"
  "FileList.h core/FileList.h"      "FileList.cpp core/FileList.cpp"
  "ErrorHook.h core/ErrorHook.h"    "ErrorHook.cpp core/ErrorHook.cpp"
  "net/records core/records"
  # session: the session object, the settings store and the services' reach through the session
  "Session.h session/Session.h"     "Session.cpp session/Session.cpp"
  "UserConfig.h session/UserConfig.h" "UserConfig.cpp session/UserConfig.cpp"
  "services/Provided.cpp session/Provided.cpp"
  "services/Settings.cpp session/Settings.cpp"
  "services/Walks.cpp session/Walks.cpp"
  "util/Live.h session/Live.h"      "util/Live.cpp session/Live.cpp"
  "scenes/SceneRequire.h session/SceneRequire.h"
  # boot: the application object and the modules behind the services
  "MyApp.h boot/MyApp.h"            "MyApp.cpp boot/MyApp.cpp"
  "Modules.cpp boot/Modules.cpp"
  "game/Life.cpp boot/GameLife.cpp"
  "services/NetClientModule.h boot/NetClientModule.h" "services/NetClientModule.cpp boot/NetClientModule.cpp"
  "services/NativeModule.h boot/NativeModule.h"       "services/NativeModule.cpp boot/NativeModule.cpp"
  "services/GameEvent.h boot/GameEvent.h"             "services/GameEvent.cpp boot/GameEvent.cpp"
  "services/Channel.cpp boot/Channel.cpp"
  "services/Chat.cpp boot/Chat.cpp"
  "services/Exits.cpp boot/Exits.cpp"
  "services/Inventory.cpp boot/Inventory.cpp"
  "services/KitHost.cpp boot/KitHost.cpp"
  "services/ManagerReach.cpp boot/ManagerReach.cpp"
  "services/Requests.cpp boot/Requests.cpp"
  "services/Scenes.cpp boot/Scenes.cpp"
  "services/Seams.cpp boot/Seams.cpp"
  "services/SoundControl.cpp boot/SoundControl.cpp"
  "services/Tips.cpp boot/Tips.cpp"
  "ui/KitSound.cpp boot/KitSound.cpp"
  # the widget kit reads action links
  "ActionLink.h ui/ActionLink.h"    "ActionLink.cpp ui/ActionLink.cpp"
  # the world holds the main role; the automatic play it runs is a layer below
  "MainRole.h world/MainRole.h"     "MainRole.cpp world/MainRole.cpp"
  "autoplay/MainRoleAutoPlay.cpp world/MainRoleAutoPlay.cpp"
  # the game scene's own touch handling
  "world/SceneTouch.cpp scenes/SceneTouch.cpp"
  # the panel framework's base and its list of screens still to build live with the managers
  "panels/framework/Panel.h manager/Panel.h"   "panels/framework/Panel.cpp manager/Panel.cpp"
  "panels/ScreensToBuild.h manager/ScreensToBuild.h"
  # sound playing with the managers that use it
  "util/Audio.h manager/Audio.h"    "util/Audio.cpp manager/Audio.cpp"
)

moved=0
move() {  # FROM TO (paths from the checkout)
  local from="$1" to="$2"
  if [ ! -e "$from" ]; then return; fi
  if [ -e "$to" ]; then echo "skip: $to exists beside $from; merge them by hand" >&2; return; fi
  mkdir -p "$(dirname "$to")"
  git mv "$from" "$to"
  moved=$((moved + 1))
}

for m in "${MOVES[@]}"; do
  read -r from to <<<"$m"
  if [ -d "src/app/$from" ]; then
    while IFS= read -r f; do
      move "$f" "src/app/$to/${f#src/app/$from/}"
    done < <(git ls-files "src/app/$from")
    rmdir "src/app/$from" 2>/dev/null || true
  else
    move "src/app/$from" "src/app/$to"
  fi
done

# The rewrite rules come from the table, not from this run's moves, so that a second run over a
# newer tree also mends the paths that new or merged files still spell the old way.
moved_from=()
moved_to=()
for m in "${MOVES[@]}"; do
  read -r from to <<<"$m"
  if [ -d "src/app/$to" ] && [ ! -e "src/app/$from" ]; then
    while IFS= read -r f; do
      moved_from+=("app/$from/${f#src/app/$to/}")
      moved_to+=("${f#src/}")
    done < <(git ls-files "src/app/$to")
    moved_from+=("app/$from")
    moved_to+=("app/$to")
  elif [ -f "src/app/$to" ] && [ ! -e "src/app/$from" ]; then
    moved_from+=("app/$from")
    moved_to+=("app/$to")
  fi
done

# Every path that names a moved file: includes ("app/X.h"), source paths in tests and docs
# ("src/app/X.cpp"), in tracked files and in new ones not yet added. A name is matched whole: not
# inside a longer path or name.
if [ ${#moved_from[@]} -gt 0 ]; then
  script=$(mktemp)
  for i in "${!moved_from[@]}"; do
    f=$(printf '%s' "${moved_from[$i]}" | sed 's/[.[\*^$/]/\\&/g')
    t=$(printf '%s' "${moved_to[$i]}" | sed 's/[&/\]/\\&/g')
    printf 's/\\(^\\|[^A-Za-z0-9_./-]\\|src\\/\\)%s\\($\\|[^A-Za-z0-9_]\\)/\\1%s\\2/g\n' "$f" "$t" >>"$script"
  done
  git ls-files -z --cached --others --exclude-standard src tests bench fuzz tools docs scripts README.md \
      CMakeLists.txt cmake |
    xargs -0 grep -lI -e 'app/' 2>/dev/null | while IFS= read -r file; do
      # The script and its test spell the old paths on purpose.
      case "$file" in scripts/move-app-layers.sh | scripts/move_app_layers_test.py) continue ;; esac
      # Only a file that changes is written: a second run leaves the build's times alone.
      sed -f "$script" "$file" | cmp -s - "$file" || sed -i -f "$script" "$file"
    done
  rm -f "$script"
fi
echo "moved $moved file(s); paths of ${#moved_from[@]} rewritten where spelled the old way"
