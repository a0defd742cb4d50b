<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CommandLine</name>
    <message>
        <source>Writes M3U playlists for a music collection.</source>
        <translation>Schreibt M3U-Wiedergabelisten für eine Musiksammlung.</translation>
    </message>
    <message>
        <source>FOLDER</source>
        <translation>ORDNER</translation>
    </message>
    <message>
        <source>The music folder to fill in as source folder.</source>
        <translation>Der Musikordner, der als Quellordner eingetragen wird.</translation>
    </message>
    <message>
        <source>[FOLDER]</source>
        <translation>[ORDNER]</translation>
    </message>
    <message>
        <source>Try &apos;zelvoni --help&apos; for more information.</source>
        <translation>Mehr dazu mit »zelvoni --help«.</translation>
    </message>
    <message>
        <source>only one folder may be given</source>
        <translation>es kann nur ein Ordner angegeben werden</translation>
    </message>
    <message>
        <source>no display to open the dialog on (DISPLAY is not set)</source>
        <translation>kein Bildschirm, auf dem sich das Fenster öffnen lässt (DISPLAY ist nicht gesetzt)</translation>
    </message>
    <message>
        <source>zelvoni-cli writes playlists without one: try &apos;zelvoni-cli --help&apos;.</source>
        <translation>zelvoni-cli schreibt Wiedergabelisten auch ohne: mehr dazu mit »zelvoni-cli --help«.</translation>
    </message>
</context>
<context>
    <name>RunReport</name>
    <message>
        <source>Files found: %1</source>
        <translation>Gefundene Dateien: %1</translation>
    </message>
    <message>
        <source>Playlists not written: %1</source>
        <translation>Nicht geschriebene Wiedergabelisten: %1</translation>
    </message>
    <message>
        <source>Folders not read: %1</source>
        <translation>Nicht gelesene Ordner: %1</translation>
    </message>
    <message>
        <source>Run stopped before the end</source>
        <translation>Lauf vor dem Ende angehalten</translation>
    </message>
    <message>
        <source>Name prefix contains illegal characters</source>
        <translation>Das Namenspräfix enthält unzulässige Zeichen</translation>
    </message>
    <message>
        <source>Invalid Music directory</source>
        <translation>Ungültiger Musikordner</translation>
    </message>
    <message>
        <source>No matching files found</source>
        <translation>Keine passenden Dateien gefunden</translation>
    </message>
    <message>
        <source>Could not create playlist folder</source>
        <translation>Der Ordner für die Wiedergabelisten konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>Another run is using this folder</source>
        <translation>Ein anderer Lauf verwendet diesen Ordner</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Playlists created: %1</source>
        <translation>Erstellte Wiedergabelisten: %1</translation>
    </message>
    <message>
        <source>Old playlists deleted: %1</source>
        <translation>Gelöschte alte Wiedergabelisten: %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Playlists not written:</source>
        <translation>Nicht geschriebene Wiedergabelisten:</translation>
    </message>
    <message>
        <source>Folders not read:</source>
        <translation>Nicht gelesene Ordner:</translation>
    </message>
    <message>
        <source>Operation completed</source>
        <translation>Vorgang abgeschlossen</translation>
    </message>
    <message>
        <source>Some file paths could not be properly converted to the requested playlist encoding.</source>
        <translation>Einige Dateipfade konnten nicht genau in die gewählte Kodierung der Wiedergabelisten umgewandelt werden.</translation>
    </message>
    <message>
        <source>Click OK to save an error log.</source>
        <translation>Klicken Sie auf OK, um ein Fehlerprotokoll zu speichern.</translation>
    </message>
    <message>
        <source>Run stopped</source>
        <translation>Lauf angehalten</translation>
    </message>
    <message>
        <source>Old playlists not deleted: %1</source>
        <translation>Nicht gelöschte alte Wiedergabelisten: %1</translation>
    </message>
    <message>
        <source>Old playlists not deleted:</source>
        <translation>Nicht gelöschte alte Wiedergabelisten:</translation>
    </message>
    <message>
        <source>Playlists unchanged: %1</source>
        <translation>Unveränderte Wiedergabelisten: %1</translation>
    </message>
</context>
<context>
    <name>zelvoni</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Could not write the error log %1:
%2</source>
        <translation>Das Fehlerprotokoll %1 konnte nicht geschrieben werden:
%2</translation>
    </message>
</context>
<context>
    <name>zelvoni::AboutDialog</name>
    <message>
        <source>Automatic playlist generator</source>
        <translation>Automatischer Wiedergabelisten-Generator</translation>
    </message>
    <message>
        <source>Libraries used:</source>
        <translation>Verwendete Bibliotheken:</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Release date:</source>
        <translation>Veröffentlicht:</translation>
    </message>
    <message>
        <source>Build info:</source>
        <translation>Erstellung:</translation>
    </message>
    <message>
        <source>License:</source>
        <translation>Lizenz:</translation>
    </message>
    <message>
        <source>Contact:</source>
        <translation>Kontakt:</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Could not launch URL in default browser.</source>
        <translation>Die Adresse konnte nicht im Standardbrowser geöffnet werden.</translation>
    </message>
</context>
<context>
    <name>zelvoni::MainDialog</name>
    <message>
        <source>&amp;Reverse</source>
        <translation>&amp;Umgekehrt</translation>
    </message>
    <message>
        <source>Re&amp;verse</source>
        <translation>Umge&amp;kehrt</translation>
    </message>
    <message>
        <source>For each folder &amp;include subfolder files</source>
        <translation>Für jeden Ordner Dateien der Unterordner &amp;mit aufnehmen</translation>
    </message>
    <message>
        <source>&amp;Create playlists</source>
        <translation>Wiedergabelisten er&amp;stellen</translation>
    </message>
    <message>
        <source>&amp;Delete previously created playlists</source>
        <translation>Früher erstellte Wiedergabelisten &amp;löschen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>A&amp;bout</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>C&amp;ustom save folder</source>
        <translation>Eigener Speicher&amp;ordner</translation>
    </message>
    <message>
        <source>Sep&amp;arator</source>
        <translation>&amp;Trennzeichen</translation>
    </message>
    <message>
        <source>Source folder</source>
        <translation>Quellordner</translation>
    </message>
    <message>
        <source>Individual folders</source>
        <translation>Einzelne Ordner</translation>
    </message>
    <message>
        <source>Custom folder</source>
        <translation>Eigener Ordner</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Parent - Folder</source>
        <translation>Eltern - Ordner</translation>
    </message>
    <message>
        <source>Folder - Parent</source>
        <translation>Ordner - Eltern</translation>
    </message>
    <message>
        <source>Grandparent - Parent - Folder</source>
        <translation>Großeltern - Eltern - Ordner</translation>
    </message>
    <message>
        <source>Folder - Parent - Grandparent</source>
        <translation>Ordner - Eltern - Großeltern</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>File: name</source>
        <translation>Datei: Name</translation>
    </message>
    <message>
        <source>File: size</source>
        <translation>Datei: Größe</translation>
    </message>
    <message>
        <source>File: create date</source>
        <translation>Datei: Erstelldatum</translation>
    </message>
    <message>
        <source>File: modify date</source>
        <translation>Datei: Änderungsdatum</translation>
    </message>
    <message>
        <source>Tag: title</source>
        <translation>Tag: Titel</translation>
    </message>
    <message>
        <source>Tag: artist</source>
        <translation>Tag: Interpret</translation>
    </message>
    <message>
        <source>Tag: album</source>
        <translation>Tag: Album</translation>
    </message>
    <message>
        <source>Tag: comment</source>
        <translation>Tag: Kommentar</translation>
    </message>
    <message>
        <source>Tag: genre</source>
        <translation>Tag: Genre</translation>
    </message>
    <message>
        <source>Tag: year</source>
        <translation>Tag: Jahr</translation>
    </message>
    <message>
        <source>Tag: track</source>
        <translation>Tag: Titelnummer</translation>
    </message>
    <message>
        <source>Choose a folder</source>
        <translation>Ordner wählen</translation>
    </message>
    <message>
        <source>Media</source>
        <translation>Medien</translation>
    </message>
    <message>
        <source>&amp;Source folder</source>
        <translation>&amp;Quellordner</translation>
    </message>
    <message>
        <source>&amp;Extensions</source>
        <translation>Datei&amp;endungen</translation>
    </message>
    <message>
        <source>Playlists</source>
        <translation>Wiedergabelisten</translation>
    </message>
    <message>
        <source>Save &amp;to</source>
        <translation>Speichern &amp;in</translation>
    </message>
    <message>
        <source>&amp;Format</source>
        <translation>&amp;Format</translation>
    </message>
    <message>
        <source>&amp;Name</source>
        <translation>&amp;Name</translation>
    </message>
    <message>
        <source>&amp;Prefix</source>
        <translation>&amp;Präfix</translation>
    </message>
    <message>
        <source>File &amp;order (primary)</source>
        <translation>Datei&amp;reihenfolge (primär)</translation>
    </message>
    <message>
        <source>(secondar&amp;y)</source>
        <translation>(sekun&amp;där)</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Could not find help file.</source>
        <translation>Die Hilfedatei wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Could not open help file.</source>
        <translation>Die Hilfedatei konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Previe&amp;w…</source>
        <translation>&amp;Vorschau…</translation>
    </message>
    <message>
        <source>The settings file %1 could not be read: %2
The dialog starts with the default settings.</source>
        <translation>Die Einstellungsdatei %1 konnte nicht gelesen werden: %2
Das Programm beginnt mit den Standardeinstellungen.</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>The settings could not be saved to %1:
%2</source>
        <translation>Die Einstellungen konnten nicht in %1 gespeichert werden:
%2</translation>
    </message>
    <message>
        <source>Primary order</source>
        <translation>Primäre Reihenfolge</translation>
    </message>
    <message>
        <source>Reverse primary order</source>
        <translation>Primäre Reihenfolge umkehren</translation>
    </message>
    <message>
        <source>Secondary order</source>
        <translation>Sekundäre Reihenfolge</translation>
    </message>
    <message>
        <source>Reverse secondary order</source>
        <translation>Sekundäre Reihenfolge umkehren</translation>
    </message>
    <message>
        <source>Choose the music folder</source>
        <translation>Musikordner wählen</translation>
    </message>
    <message>
        <source>Choose the playlist folder</source>
        <translation>Ordner für die Wiedergabelisten wählen</translation>
    </message>
    <message>
        <source>An earlier playlist that already holds exactly what the run would write is neither deleted nor written again: its date stays, and sync tools see no change.</source>
        <translation>Eine frühere Wiedergabeliste, die schon genau das enthält, was der Lauf schreiben würde, wird weder gelöscht noch neu geschrieben: Ihr Datum bleibt, und Synchronisierungsprogramme sehen keine Änderung.</translation>
    </message>
    <message>
        <source>Leave unchan&amp;ged playlists as they are</source>
        <translation>Unveränderte Wieder&amp;gabelisten so lassen, wie sie sind</translation>
    </message>
    <message>
        <source>Extended entries, entry paths for other devices, folders to leave out, natural order</source>
        <translation>Erweiterte Einträge, Pfade für andere Geräte, auszulassende Ordner, natürliche Reihenfolge</translation>
    </message>
    <message>
        <source>&amp;More options…</source>
        <translation>&amp;Weitere Optionen…</translation>
    </message>
    <message>
        <source>Enter it under “More options…”.</source>
        <translation>Geben Sie ihn unter „Weitere Optionen…“ ein.</translation>
    </message>
</context>
<context>
    <name>zelvoni::MoreOptionsDialog</name>
    <message>
        <source>More options</source>
        <translation>Weitere Optionen</translation>
    </message>
    <message>
        <source>Entries</source>
        <translation>Einträge</translation>
    </message>
    <message>
        <source>Before each entry, a line with the length, the artist and the title from the file’s tags, which players show instead of the file name. Each file’s tags are read once.</source>
        <translation>Vor jedem Eintrag eine Zeile mit Dauer, Interpret und Titel aus den Tags der Datei, die Wiedergabeprogramme statt des Dateinamens anzeigen. Die Tags jeder Datei werden einmal gelesen.</translation>
    </message>
    <message>
        <source>&amp;Extended entries (#EXTINF: length, artist, title)</source>
        <translation>&amp;Erweiterte Einträge (#EXTINF: Dauer, Interpret, Titel)</translation>
    </message>
    <message>
        <source>Entry &amp;paths</source>
        <translation>&amp;Pfade der Einträge</translation>
    </message>
    <message>
        <source>How each entry names its file: relative to the playlist, by its absolute path, or by that path under the root where another device sees the music folder.</source>
        <translation>Wie jeder Eintrag seine Datei nennt: relativ zur Wiedergabeliste, mit ihrem absoluten Pfad oder mit diesem Pfad unter dem Ordner, in dem ein anderes Gerät den Musikordner sieht.</translation>
    </message>
    <message>
        <source>&amp;Root on the other device</source>
        <translation>&amp;Musikordner auf dem anderen Gerät</translation>
    </message>
    <message>
        <source>The path under which the phone, car stereo or other machine sees the music folder, such as /storage/sdcard1/Music, /mnt/nas/music or E:\Music. A Windows path puts “\” between the names.</source>
        <translation>Der Pfad, unter dem das Telefon, das Autoradio oder der andere Rechner den Musikordner sieht, etwa /storage/sdcard1/Music, /mnt/nas/music oder E:\Music. Ein Windows-Pfad setzt „\“ zwischen die Namen.</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>E&amp;xclude folders</source>
        <translation>Ordner aus&amp;schließen</translation>
    </message>
    <message>
        <source>Folders whose name matches one of these patterns, separated by spaces, are not scanned, nor anything below them. “*” stands for any text and “?” for one character; letter case does not matter; a “\” before a space keeps it in the pattern. Folders that hold a file named .nomedia or .zelvoni-ignore are never scanned.</source>
        <translation>Ordner, deren Name zu einem dieser durch Leerzeichen getrennten Muster passt, werden nicht durchsucht, ebenso nichts darunter. „*“ steht für beliebigen Text, „?“ für ein Zeichen; Groß- und Kleinschreibung zählt nicht; ein „\“ vor einem Leerzeichen behält es im Muster. Ordner mit einer Datei namens .nomedia oder .zelvoni-ignore werden nie durchsucht.</translation>
    </message>
    <message>
        <source>Names compare runs of digits by their value, letter case ignored: in the order of the folders and in “File: name”.</source>
        <translation>Namen vergleichen Ziffernfolgen nach ihrem Wert, ohne Groß- und Kleinschreibung: in der Reihenfolge der Ordner und bei „Datei: Name“.</translation>
    </message>
    <message>
        <source>&amp;Natural order of names (Track 9 before Track 10)</source>
        <translation>&amp;Natürliche Reihenfolge der Namen (Track 9 vor Track 10)</translation>
    </message>
    <message>
        <source>Relative (absolute in a custom folder)</source>
        <translation>Relativ (absolut in einem eigenen Ordner)</translation>
    </message>
    <message>
        <source>Absolute</source>
        <translation>Absolut</translation>
    </message>
    <message>
        <source>Under another root</source>
        <translation>Unter einem anderen Ordner</translation>
    </message>
    <message>
        <source>Folders are left out by their names, which hold no “/”: %1</source>
        <translation>Ordner werden nach ihrem Namen ausgelassen, und der enthält kein „/“: %1</translation>
    </message>
    <message>
        <source>Entries under another root need the root under which the other device sees the music folder, such as /storage/sdcard1/Music.</source>
        <translation>Einträge unter einem anderen Ordner brauchen den Ordner, unter dem das andere Gerät den Musikordner sieht, etwa /storage/sdcard1/Music.</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>zelvoni::PlaylistActionModel</name>
    <message>
        <source>Write</source>
        <translation>Schreiben</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>Wiedergabeliste</translation>
    </message>
    <message>
        <source>Entries</source>
        <translation>Einträge</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>(music folder)</source>
        <translation>(Musikordner)</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Beibehalten</translation>
    </message>
</context>
<context>
    <name>zelvoni::PreviewDialog</name>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Playlists to write: %1</source>
        <translation>Zu schreibende Wiedergabelisten: %1</translation>
    </message>
    <message>
        <source>Old playlists to delete: %1</source>
        <translation>Zu löschende alte Wiedergabelisten: %1</translation>
    </message>
    <message>
        <source>De&amp;tails</source>
        <translation>&amp;Details</translation>
    </message>
    <message>
        <source>“Create playlists” runs with these same settings right away. If files or folders have changed since this preview was made, the run does what it finds then, which may differ from this list.</source>
        <translation>„Wiedergabelisten erstellen“ läuft sofort mit genau diesen Einstellungen. Haben sich seit dieser Vorschau Dateien oder Ordner geändert, tut der Lauf, was er dann vorfindet, und das kann von dieser Liste abweichen.</translation>
    </message>
    <message>
        <source>&amp;Create playlists</source>
        <translation>Wiedergabelisten er&amp;stellen</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>&amp;First entries of the selected playlist</source>
        <translation>&amp;Erste Einträge der gewählten Wiedergabeliste</translation>
    </message>
    <message>
        <source>Select a playlist that is written to see its first entries.</source>
        <translation>Wählen Sie eine Wiedergabeliste, die geschrieben wird, um ihre ersten Einträge zu sehen.</translation>
    </message>
    <message>
        <source>Folders left out: %1</source>
        <translation>Ausgelassene Ordner: %1</translation>
    </message>
    <message>
        <source>Folders left out:</source>
        <translation>Ausgelassene Ordner:</translation>
    </message>
    <message>
        <source>%1: its name matches “%2”</source>
        <translation>%1: Name passt zu „%2“</translation>
    </message>
    <message>
        <source>%1: it holds %2</source>
        <translation>%1: enthält %2</translation>
    </message>
</context>
<context>
    <name>zelvoni::ProgressDialog</name>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Creating playlists</source>
        <translation>Wiedergabelisten werden erstellt</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Stopping…</source>
        <translation>Wird angehalten…</translation>
    </message>
    <message>
        <source>Scanning folders…</source>
        <translation>Ordner werden durchsucht…</translation>
    </message>
    <message>
        <source>Deleting old playlists…</source>
        <translation>Alte Wiedergabelisten werden gelöscht…</translation>
    </message>
    <message>
        <source>Planning playlists…</source>
        <translation>Wiedergabelisten werden geplant…</translation>
    </message>
    <message>
        <source>Writing playlists…</source>
        <translation>Wiedergabelisten werden geschrieben…</translation>
    </message>
    <message>
        <source>Playlists: %1</source>
        <translation>Wiedergabelisten: %1</translation>
    </message>
    <message>
        <source>Playlists: %1 of %2</source>
        <translation>Wiedergabelisten: %1 von %2</translation>
    </message>
    <message>
        <source>Folders scanned: %1</source>
        <translation>Durchsuchte Ordner: %1</translation>
    </message>
    <message>
        <source>Files found: %1</source>
        <translation>Gefundene Dateien: %1</translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>Angehalten.</translation>
    </message>
    <message>
        <source>Finished.</source>
        <translation>Fertig.</translation>
    </message>
</context>
</TS>
