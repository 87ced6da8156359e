#!/bin/sh
# Every window and dialog of the program leads to a page of the help: its class is in the window
# table of context help (src/app/WhatsThis.cpp, by the class name Qt knows, so the class needs
# Q_OBJECT), or the window sets its help context itself, and each number of the table has a line
# in help/topics.tsv (the help build makes its page; HelpTest checks the compiled pages). A new
# dialog without a page fails here.
#
# Usage: help_window_pages.sh <source root>
set -eu
root=$1
cd "$root"

# Base classes and windows of the toolbar framework that are never shown as a window of their
# own, or are the desktop's file dialog.
exempt=" TreatmentDialog TfrmParameterSet MainWindowHost ListLayoutDialogBase SaveListFileDialog SaveAsFileDialog BarDateDialog SelectDialog "

pairs=$(grep -rhoE "class [A-Za-z_][A-Za-z0-9_]*( final)? *: *public [A-Za-z_:][A-Za-z0-9_:]*" src/ui src/app |
        sed -E 's/class ([A-Za-z0-9_]+)( final)? *: *public (qv::)?([A-Za-z0-9_:]+)/\1 \4/' | sort -u)
windows=" QDialog QMainWindow QWizard QFileDialog "
while :; do
    added=$(echo "$pairs" | awk -v s="$windows" 'index(s, " " $2 " ") > 0 && index(s, " " $1 " ") == 0 { print $1 }' | sort -u)
    [ -z "$added" ] && break
    windows="$windows$(echo $added) "
done

failed=0
for class in $windows; do
    case " QDialog QMainWindow QWizard QFileDialog $exempt" in *" $class "*) continue ;; esac
    header=$(grep -rlE "class $class( final)? *:" src/ui src/app | head -n 1)
    if grep -q "{\"qv::$class\", " src/app/WhatsThis.cpp; then
        if ! grep -A2 -E "class $class( final)? *:" "$header" | grep -q "Q_OBJECT"; then
            echo "$class ($header) is in the window table but has no Q_OBJECT: context help cannot know it"
            failed=1
        fi
        continue
    fi
    source=${header%.h}.cpp
    if [ -f "$source" ] && grep -q "SetHelpContext(this" "$source"; then continue; fi
    echo "$class ($header) has no help page: add it to WindowHelpContexts in src/app/WhatsThis.cpp"
    failed=1
done

for context in $(sed -nE 's/^ *\{"qv::[A-Za-z0-9_]+", ([0-9]+)\},.*/\1/p' src/app/WhatsThis.cpp | sort -u); do
    if ! grep -q "^$context	" help/topics.tsv; then
        echo "help context $context of the window table has no line in help/topics.tsv"
        failed=1
    fi
done
exit $failed
