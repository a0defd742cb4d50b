# fish completion for zelvoni-cli: its options, the words each choice takes, and folders where a
# folder is expected.

set -l keys none name size created modified title artist album comment genre year track
set -l orders
for key in $keys
    set -a orders $key $key:reverse
end

complete -c zelvoni-cli -f
# The one operand is the music folder.
complete -c zelvoni-cli -n 'not string match -q -- "-*" (commandline -ct)' -a '(__fish_complete_directories)'

complete -c zelvoni-cli -l save-to -x -a 'source individual custom' -d 'Where playlists are saved'
complete -c zelvoni-cli -l custom-folder -x -a '(__fish_complete_directories)' -d 'Playlist folder for --save-to custom'
complete -c zelvoni-cli -l prefix -x -d 'Text in front of every playlist name'
complete -c zelvoni-cli -l extensions -x -d 'Media file extensions, separated by single spaces'
complete -c zelvoni-cli -l recurse -d 'A playlist also lists the files of all subfolders'
complete -c zelvoni-cli -l no-recurse -d "A playlist lists only its own folder's files"
complete -c zelvoni-cli -l delete-previous -d 'First delete the playlists of earlier runs'
complete -c zelvoni-cli -l keep-previous -d 'Leave the playlists of earlier runs alone'
complete -c zelvoni-cli -l keep-unchanged -d 'Leave earlier playlists that would not change as they are'
complete -c zelvoni-cli -l rewrite-all -d 'Delete and write every playlist anew'
complete -c zelvoni-cli -l format -x -a 'latin1 acp ascii utf8 utf8-bom' -d 'Encoding and extension of the playlists'
complete -c zelvoni-cli -l name -x -a 'folder parent-folder folder-parent grandparent-parent-folder folder-parent-grandparent' -d "Folder names in a playlist's name"
complete -c zelvoni-cli -l separator -x -d 'Text between the folder names'
complete -c zelvoni-cli -l order -x -a "$orders" -d 'Primary order of the entries'
complete -c zelvoni-cli -l then -x -a "$orders" -d 'Secondary order of the entries'
complete -c zelvoni-cli -l natural -d 'Runs of digits compare by value: Track 9 before Track 10'
complete -c zelvoni-cli -l no-natural -d 'Names compare character by character'
complete -c zelvoni-cli -l extinf -d 'An #EXTINF line with length, artist and title before each entry'
complete -c zelvoni-cli -l no-extinf -d 'Entries without #EXTINF lines'
complete -c zelvoni-cli -l entries -x -a 'relative absolute root:' -d 'How entries name their files'
complete -c zelvoni-cli -l exclude -x -d 'Do not scan folders whose name matches this pattern'
complete -c zelvoni-cli -l no-exclude -d 'Drop the saved exclusion patterns'
complete -c zelvoni-cli -l settings -r -F -d 'Read the saved settings from this file'
complete -c zelvoni-cli -l no-settings -d 'Every setting starts at its default'
complete -c zelvoni-cli -l error-log -r -F -d 'File for the entries that did not convert exactly'
complete -c zelvoni-cli -l json -d 'Write JSON Lines on standard output'
complete -c zelvoni-cli -l show-settings -d 'Print the settings in force and exit'
complete -c zelvoni-cli -l write-settings -r -F -d 'Save the settings into this file and exit'
complete -c zelvoni-cli -s n -l dry-run -d 'Print what a run would do, change nothing'
complete -c zelvoni-cli -s v -l verbose -d 'Print every playlist deleted and written'
complete -c zelvoni-cli -s q -l quiet -d 'Print nothing on standard output'
complete -c zelvoni-cli -s j -l jobs -x -d 'Number of threads, 0 to let the run choose'
complete -c zelvoni-cli -l watch -d 'Run again whenever the collection changes'
complete -c zelvoni-cli -l settle -x -d 'With --watch, seconds the changes must rest before a run'
complete -c zelvoni-cli -s h -l help -d 'Print the options and exit'
complete -c zelvoni-cli -s V -l version -d 'Print the version and exit'
