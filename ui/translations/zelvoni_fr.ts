<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>CommandLine</name>
    <message>
        <source>Writes M3U playlists for a music collection.</source>
        <translation>Écrit des listes de lecture M3U pour une collection musicale.</translation>
    </message>
    <message>
        <source>FOLDER</source>
        <translation>DOSSIER</translation>
    </message>
    <message>
        <source>The music folder to fill in as source folder.</source>
        <translation>Le dossier de musique à inscrire comme dossier source.</translation>
    </message>
    <message>
        <source>[FOLDER]</source>
        <translation>[DOSSIER]</translation>
    </message>
    <message>
        <source>Try &apos;zelvoni --help&apos; for more information.</source>
        <translation>Essayez « zelvoni --help » pour plus d’informations.</translation>
    </message>
    <message>
        <source>only one folder may be given</source>
        <translation>un seul dossier peut être indiqué</translation>
    </message>
    <message>
        <source>no display to open the dialog on (DISPLAY is not set)</source>
        <translation>aucun écran où ouvrir la fenêtre (DISPLAY n’est pas défini)</translation>
    </message>
    <message>
        <source>zelvoni-cli writes playlists without one: try &apos;zelvoni-cli --help&apos;.</source>
        <translation>zelvoni-cli écrit les listes de lecture sans écran : essayez « zelvoni-cli --help ».</translation>
    </message>
</context>
<context>
    <name>RunReport</name>
    <message>
        <source>Files found: %1</source>
        <translation>Fichiers trouvés : %1</translation>
    </message>
    <message>
        <source>Playlists not written: %1</source>
        <translation>Listes de lecture non écrites : %1</translation>
    </message>
    <message>
        <source>Folders not read: %1</source>
        <translation>Dossiers non lus : %1</translation>
    </message>
    <message>
        <source>Run stopped before the end</source>
        <translation>Exécution arrêtée avant la fin</translation>
    </message>
    <message>
        <source>Name prefix contains illegal characters</source>
        <translation>Le préfixe du nom contient des caractères interdits</translation>
    </message>
    <message>
        <source>Invalid Music directory</source>
        <translation>Dossier de musique non valide</translation>
    </message>
    <message>
        <source>No matching files found</source>
        <translation>Aucun fichier correspondant trouvé</translation>
    </message>
    <message>
        <source>Could not create playlist folder</source>
        <translation>Impossible de créer le dossier des listes de lecture</translation>
    </message>
    <message>
        <source>Another run is using this folder</source>
        <translation>Une autre exécution utilise ce dossier</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
    <message>
        <source>Playlists created: %1</source>
        <translation>Listes de lecture créées : %1</translation>
    </message>
    <message>
        <source>Old playlists deleted: %1</source>
        <translation>Anciennes listes de lecture supprimées : %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>Playlists not written:</source>
        <translation>Listes de lecture non écrites :</translation>
    </message>
    <message>
        <source>Folders not read:</source>
        <translation>Dossiers non lus :</translation>
    </message>
    <message>
        <source>Operation completed</source>
        <translation>Opération terminée</translation>
    </message>
    <message>
        <source>Some file paths could not be properly converted to the requested playlist encoding.</source>
        <translation>Certains chemins de fichiers n’ont pas pu être convertis correctement dans l’encodage demandé pour les listes de lecture.</translation>
    </message>
    <message>
        <source>Click OK to save an error log.</source>
        <translation>Cliquez sur OK pour enregistrer un journal des erreurs.</translation>
    </message>
    <message>
        <source>Run stopped</source>
        <translation>Exécution arrêtée</translation>
    </message>
    <message>
        <source>Old playlists not deleted: %1</source>
        <translation>Anciennes listes de lecture non supprimées : %1</translation>
    </message>
    <message>
        <source>Old playlists not deleted:</source>
        <translation>Anciennes listes de lecture non supprimées :</translation>
    </message>
    <message>
        <source>Playlists unchanged: %1</source>
        <translation>Listes de lecture inchangées : %1</translation>
    </message>
</context>
<context>
    <name>zelvoni</name>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Could not write the error log %1:
%2</source>
        <translation>Impossible d’écrire le journal des erreurs %1 :
%2</translation>
    </message>
</context>
<context>
    <name>zelvoni::AboutDialog</name>
    <message>
        <source>Automatic playlist generator</source>
        <translation>Générateur automatique de listes de lecture</translation>
    </message>
    <message>
        <source>Libraries used:</source>
        <translation>Bibliothèques utilisées :</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Release date:</source>
        <translation>Date de publication :</translation>
    </message>
    <message>
        <source>Build info:</source>
        <translation>Compilation :</translation>
    </message>
    <message>
        <source>License:</source>
        <translation>Licence :</translation>
    </message>
    <message>
        <source>Contact:</source>
        <translation>Contact :</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Could not launch URL in default browser.</source>
        <translation>Impossible d’ouvrir l’adresse dans le navigateur par défaut.</translation>
    </message>
</context>
<context>
    <name>zelvoni::MainDialog</name>
    <message>
        <source>&amp;Reverse</source>
        <translation>&amp;Inverser</translation>
    </message>
    <message>
        <source>Re&amp;verse</source>
        <translation>In&amp;verser</translation>
    </message>
    <message>
        <source>For each folder &amp;include subfolder files</source>
        <translation>Incl&amp;ure les fichiers des sous-dossiers dans chaque dossier</translation>
    </message>
    <message>
        <source>&amp;Create playlists</source>
        <translation>Créer les lis&amp;tes de lecture</translation>
    </message>
    <message>
        <source>&amp;Delete previously created playlists</source>
        <translation>Suppri&amp;mer les listes créées auparavant</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>A&amp;bout</source>
        <translation>À &amp;propos</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>C&amp;ustom save folder</source>
        <translation>Dossier personna&amp;lisé</translation>
    </message>
    <message>
        <source>Sep&amp;arator</source>
        <translation>&amp;Séparateur</translation>
    </message>
    <message>
        <source>Source folder</source>
        <translation>Dossier source</translation>
    </message>
    <message>
        <source>Individual folders</source>
        <translation>Chaque dossier</translation>
    </message>
    <message>
        <source>Custom folder</source>
        <translation>Dossier personnalisé</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Dossier</translation>
    </message>
    <message>
        <source>Parent - Folder</source>
        <translation>Parent - Dossier</translation>
    </message>
    <message>
        <source>Folder - Parent</source>
        <translation>Dossier - Parent</translation>
    </message>
    <message>
        <source>Grandparent - Parent - Folder</source>
        <translation>Grand-parent - Parent - Dossier</translation>
    </message>
    <message>
        <source>Folder - Parent - Grandparent</source>
        <translation>Dossier - Parent - Grand-parent</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>File: name</source>
        <translation>Fichier : nom</translation>
    </message>
    <message>
        <source>File: size</source>
        <translation>Fichier : taille</translation>
    </message>
    <message>
        <source>File: create date</source>
        <translation>Fichier : date de création</translation>
    </message>
    <message>
        <source>File: modify date</source>
        <translation>Fichier : date de modification</translation>
    </message>
    <message>
        <source>Tag: title</source>
        <translation>Tag : titre</translation>
    </message>
    <message>
        <source>Tag: artist</source>
        <translation>Tag : artiste</translation>
    </message>
    <message>
        <source>Tag: album</source>
        <translation>Tag : album</translation>
    </message>
    <message>
        <source>Tag: comment</source>
        <translation>Tag : commentaire</translation>
    </message>
    <message>
        <source>Tag: genre</source>
        <translation>Tag : genre</translation>
    </message>
    <message>
        <source>Tag: year</source>
        <translation>Tag : année</translation>
    </message>
    <message>
        <source>Tag: track</source>
        <translation>Tag : piste</translation>
    </message>
    <message>
        <source>Choose a folder</source>
        <translation>Choisir un dossier</translation>
    </message>
    <message>
        <source>Media</source>
        <translation>Médias</translation>
    </message>
    <message>
        <source>&amp;Source folder</source>
        <translation>&amp;Dossier source</translation>
    </message>
    <message>
        <source>&amp;Extensions</source>
        <translation>E&amp;xtensions</translation>
    </message>
    <message>
        <source>Playlists</source>
        <translation>Listes de lecture</translation>
    </message>
    <message>
        <source>Save &amp;to</source>
        <translation>Enre&amp;gistrer dans</translation>
    </message>
    <message>
        <source>&amp;Format</source>
        <translation>F&amp;ormat</translation>
    </message>
    <message>
        <source>&amp;Name</source>
        <translation>&amp;Nom</translation>
    </message>
    <message>
        <source>&amp;Prefix</source>
        <translation>P&amp;réfixe</translation>
    </message>
    <message>
        <source>File &amp;order (primary)</source>
        <translation>Ordre des fic&amp;hiers (principal)</translation>
    </message>
    <message>
        <source>(secondar&amp;y)</source>
        <translation>(se&amp;condaire)</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Could not find help file.</source>
        <translation>Fichier d’aide introuvable.</translation>
    </message>
    <message>
        <source>Could not open help file.</source>
        <translation>Impossible d’ouvrir le fichier d’aide.</translation>
    </message>
    <message>
        <source>Previe&amp;w…</source>
        <translation>Ap&amp;erçu…</translation>
    </message>
    <message>
        <source>The settings file %1 could not be read: %2
The dialog starts with the default settings.</source>
        <translation>Impossible de lire le fichier de réglages %1 : %2
Le programme démarre avec les réglages par défaut.</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>The settings could not be saved to %1:
%2</source>
        <translation>Impossible d’enregistrer les réglages dans %1 :
%2</translation>
    </message>
    <message>
        <source>Primary order</source>
        <translation>Ordre principal</translation>
    </message>
    <message>
        <source>Reverse primary order</source>
        <translation>Inverser l’ordre principal</translation>
    </message>
    <message>
        <source>Secondary order</source>
        <translation>Ordre secondaire</translation>
    </message>
    <message>
        <source>Reverse secondary order</source>
        <translation>Inverser l’ordre secondaire</translation>
    </message>
    <message>
        <source>Choose the music folder</source>
        <translation>Choisir le dossier de musique</translation>
    </message>
    <message>
        <source>Choose the playlist folder</source>
        <translation>Choisir le dossier des listes de lecture</translation>
    </message>
    <message>
        <source>An earlier playlist that already holds exactly what the run would write is neither deleted nor written again: its date stays, and sync tools see no change.</source>
        <translation>Une liste créée auparavant qui contient déjà exactement ce que l’exécution écrirait n’est ni supprimée ni réécrite : sa date reste, et les outils de synchronisation ne voient aucun changement.</translation>
    </message>
    <message>
        <source>Leave unchan&amp;ged playlists as they are</source>
        <translation>Laisser telles &amp;quelles les listes inchangées</translation>
    </message>
    <message>
        <source>Extended entries, entry paths for other devices, folders to leave out, natural order</source>
        <translation>Entrées étendues, chemins pour d’autres appareils, dossiers à laisser de côté, ordre naturel</translation>
    </message>
    <message>
        <source>&amp;More options…</source>
        <translation>Options avanc&amp;ées…</translation>
    </message>
    <message>
        <source>Enter it under “More options…”.</source>
        <translation>Indiquez-la dans « Options avancées… ».</translation>
    </message>
</context>
<context>
    <name>zelvoni::MoreOptionsDialog</name>
    <message>
        <source>More options</source>
        <translation>Options avancées</translation>
    </message>
    <message>
        <source>Entries</source>
        <translation>Entrées</translation>
    </message>
    <message>
        <source>Before each entry, a line with the length, the artist and the title from the file’s tags, which players show instead of the file name. Each file’s tags are read once.</source>
        <translation>Avant chaque entrée, une ligne avec la durée, l’artiste et le titre tirés des balises du fichier, que les lecteurs affichent à la place du nom du fichier. Les balises de chaque fichier sont lues une seule fois.</translation>
    </message>
    <message>
        <source>&amp;Extended entries (#EXTINF: length, artist, title)</source>
        <translation>&amp;Entrées étendues (#EXTINF : durée, artiste, titre)</translation>
    </message>
    <message>
        <source>Entry &amp;paths</source>
        <translation>&amp;Chemins des entrées</translation>
    </message>
    <message>
        <source>How each entry names its file: relative to the playlist, by its absolute path, or by that path under the root where another device sees the music folder.</source>
        <translation>Comment chaque entrée désigne son fichier : relativement à la liste, par son chemin absolu, ou par ce chemin sous la racine où un autre appareil voit le dossier de musique.</translation>
    </message>
    <message>
        <source>&amp;Root on the other device</source>
        <translation>&amp;Racine sur l’autre appareil</translation>
    </message>
    <message>
        <source>The path under which the phone, car stereo or other machine sees the music folder, such as /storage/sdcard1/Music, /mnt/nas/music or E:\Music. A Windows path puts “\” between the names.</source>
        <translation>Le chemin sous lequel le téléphone, l’autoradio ou l’autre machine voit le dossier de musique, par exemple /storage/sdcard1/Music, /mnt/nas/music ou E:\Music. Un chemin Windows met « \ » entre les noms.</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Dossiers</translation>
    </message>
    <message>
        <source>E&amp;xclude folders</source>
        <translation>E&amp;xclure des dossiers</translation>
    </message>
    <message>
        <source>Folders whose name matches one of these patterns, separated by spaces, are not scanned, nor anything below them. “*” stands for any text and “?” for one character; letter case does not matter; a “\” before a space keeps it in the pattern. Folders that hold a file named .nomedia or .zelvoni-ignore are never scanned.</source>
        <translation>Les dossiers dont le nom correspond à l’un de ces motifs, séparés par des espaces, ne sont pas parcourus, ni rien de ce qu’ils contiennent. « * » remplace n’importe quel texte et « ? » un caractère ; la casse ne compte pas ; un « \ » devant une espace la garde dans le motif. Les dossiers qui contiennent un fichier nommé .nomedia ou .zelvoni-ignore ne sont jamais parcourus.</translation>
    </message>
    <message>
        <source>Names compare runs of digits by their value, letter case ignored: in the order of the folders and in “File: name”.</source>
        <translation>Les noms comparent les suites de chiffres selon leur valeur, sans tenir compte de la casse : dans l’ordre des dossiers et pour « Fichier : nom ».</translation>
    </message>
    <message>
        <source>&amp;Natural order of names (Track 9 before Track 10)</source>
        <translation>Ordre &amp;naturel des noms (Piste 9 avant Piste 10)</translation>
    </message>
    <message>
        <source>Relative (absolute in a custom folder)</source>
        <translation>Relatifs (absolus dans un dossier personnalisé)</translation>
    </message>
    <message>
        <source>Absolute</source>
        <translation>Absolus</translation>
    </message>
    <message>
        <source>Under another root</source>
        <translation>Sous une autre racine</translation>
    </message>
    <message>
        <source>Folders are left out by their names, which hold no “/”: %1</source>
        <translation>Les dossiers sont laissés de côté d’après leur nom, qui ne contient pas de « / » : %1</translation>
    </message>
    <message>
        <source>Entries under another root need the root under which the other device sees the music folder, such as /storage/sdcard1/Music.</source>
        <translation>Les entrées sous une autre racine ont besoin de la racine sous laquelle l’autre appareil voit le dossier de musique, par exemple /storage/sdcard1/Music.</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
</context>
<context>
    <name>zelvoni::PlaylistActionModel</name>
    <message>
        <source>Write</source>
        <translation>Écrire</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>Liste de lecture</translation>
    </message>
    <message>
        <source>Entries</source>
        <translation>Entrées</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>(music folder)</source>
        <translation>(dossier de musique)</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Dossier</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Conserver</translation>
    </message>
</context>
<context>
    <name>zelvoni::PreviewDialog</name>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>Playlists to write: %1</source>
        <translation>Listes de lecture à écrire : %1</translation>
    </message>
    <message>
        <source>Old playlists to delete: %1</source>
        <translation>Anciennes listes de lecture à supprimer : %1</translation>
    </message>
    <message>
        <source>De&amp;tails</source>
        <translation>&amp;Détails</translation>
    </message>
    <message>
        <source>“Create playlists” runs with these same settings right away. If files or folders have changed since this preview was made, the run does what it finds then, which may differ from this list.</source>
        <translation>« Créer les listes de lecture » s’exécute aussitôt avec exactement ces réglages. Si des fichiers ou des dossiers ont changé depuis cet aperçu, l’exécution fait ce qu’elle trouve alors, ce qui peut différer de cette liste.</translation>
    </message>
    <message>
        <source>&amp;Create playlists</source>
        <translation>Créer les lis&amp;tes de lecture</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>&amp;First entries of the selected playlist</source>
        <translation>&amp;Premières entrées de la liste choisie</translation>
    </message>
    <message>
        <source>Select a playlist that is written to see its first entries.</source>
        <translation>Choisissez une liste qui est écrite pour voir ses premières entrées.</translation>
    </message>
    <message>
        <source>Folders left out: %1</source>
        <translation>Dossiers laissés de côté : %1</translation>
    </message>
    <message>
        <source>Folders left out:</source>
        <translation>Dossiers laissés de côté :</translation>
    </message>
    <message>
        <source>%1: its name matches “%2”</source>
        <translation>%1 : son nom correspond à « %2 »</translation>
    </message>
    <message>
        <source>%1: it holds %2</source>
        <translation>%1 : contient %2</translation>
    </message>
</context>
<context>
    <name>zelvoni::ProgressDialog</name>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>Creating playlists</source>
        <translation>Création des listes de lecture</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Stopping…</source>
        <translation>Arrêt en cours…</translation>
    </message>
    <message>
        <source>Scanning folders…</source>
        <translation>Parcours des dossiers…</translation>
    </message>
    <message>
        <source>Deleting old playlists…</source>
        <translation>Suppression des anciennes listes de lecture…</translation>
    </message>
    <message>
        <source>Planning playlists…</source>
        <translation>Préparation des listes de lecture…</translation>
    </message>
    <message>
        <source>Writing playlists…</source>
        <translation>Écriture des listes de lecture…</translation>
    </message>
    <message>
        <source>Playlists: %1</source>
        <translation>Listes de lecture : %1</translation>
    </message>
    <message>
        <source>Playlists: %1 of %2</source>
        <translation>Listes de lecture : %1 sur %2</translation>
    </message>
    <message>
        <source>Folders scanned: %1</source>
        <translation>Dossiers parcourus : %1</translation>
    </message>
    <message>
        <source>Files found: %1</source>
        <translation>Fichiers trouvés : %1</translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>Interrompu.</translation>
    </message>
    <message>
        <source>Finished.</source>
        <translation>Terminé.</translation>
    </message>
</context>
</TS>
