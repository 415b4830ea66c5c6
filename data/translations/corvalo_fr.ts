<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>ColorSwatch</name>
    <message>
        <source>red %1, green %2, blue %3</source>
        <translation>rouge %1, vert %2, bleu %3</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>%1; see &apos;%2 --help&apos;</source>
        <translation>%1&#xa0;; voir «&#xa0;%2 --help&#xa0;»</translation>
    </message>
    <message>
        <source>Qt&apos;s own options, such as -platform, -display and -style, are passed on to Qt;
each may be written -name value, --name value or --name=value.
</source>
        <translation>Les options propres à Qt, comme -platform, -display et -style, sont transmises
à Qt&#xa0;; chacune s’écrit -nom valeur, --nom valeur ou --nom=valeur.
</translation>
    </message>
    <message>
        <source>Shows CPU, physical-memory and virtual-memory use in one scrolling graph.</source>
        <translation>Affiche l’utilisation du processeur, de la mémoire physique et de la mémoire
virtuelle dans un graphique défilant.</translation>
    </message>
    <message>
        <source>Shows this help and exits.</source>
        <translation>Affiche cette aide et quitte.</translation>
    </message>
    <message>
        <source>Shows the version and exits.</source>
        <translation>Affiche la version et quitte.</translation>
    </message>
    <message>
        <source>Starts another copy even if one runs already; otherwise the running copy comes to the front and this one exits.</source>
        <translation>Lance une autre instance même si une instance tourne déjà&#xa0;; sinon, l’instance en cours passe au premier plan et celle-ci se termine.</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>option inconnue «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>argument inattendu «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>missing value after &apos;%1&apos;</source>
        <translation>valeur manquante après «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>&apos;%1&apos;</source>
        <comment>a name quoted in this language&apos;s quotation marks</comment>
        <translation>«&#xa0;%1&#xa0;»</translation>
    </message>
</context>
<context>
    <name>DisplayStartup</name>
    <message>
        <source>no such plugin</source>
        <translation>greffon inexistant</translation>
    </message>
    <message>
        <source>plugin not installed; install %1</source>
        <translation>greffon non installé&#xa0;; installer %1</translation>
    </message>
    <message>
        <source>plugin would not load</source>
        <translation>le greffon ne se charge pas</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 et %2</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>could not start on a display: tried %1</source>
        <translation>impossible de démarrer sur un affichage&#xa0;: essayé %1</translation>
    </message>
    <message>
        <source>cannot open a display; start it from a desktop session (DISPLAY or WAYLAND_DISPLAY must name a running display server)</source>
        <translation>impossible d’ouvrir un affichage&#xa0;; lancez-le depuis une session de bureau (DISPLAY ou WAYLAND_DISPLAY doit désigner un serveur d’affichage actif)</translation>
    </message>
    <message>
        <source>could not load the Qt platform plugin &quot;%1&quot;</source>
        <translation>impossible de charger le greffon de plateforme Qt «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message>
        <source>available platform plugins: %1</source>
        <translation>greffons de plateforme disponibles&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>HoverReadout</name>
    <message>
        <source>CPU</source>
        <translation>CPU</translation>
    </message>
    <message>
        <source>Pmem</source>
        <translation>Pmem</translation>
    </message>
    <message>
        <source>Vmem</source>
        <translation>Vmem</translation>
    </message>
    <message>
        <source>%1 s ago</source>
        <translation>il y a %1 s</translation>
    </message>
</context>
<context>
    <name>TraceTips</name>
    <message>
        <source>CPU %1%</source>
        <translation>CPU %1%</translation>
    </message>
    <message>
        <source>%1 %2%
%3 MB in use of %4 MB</source>
        <translation>%1 %2%
%3 Mo utilisés sur %4 Mo</translation>
    </message>
    <message>
        <source>CPU %1%, physical memory %2%, virtual memory %3%</source>
        <translation>CPU %1%, mémoire physique %2%, mémoire virtuelle %3%</translation>
    </message>
</context>
<context>
    <name>ValueForms</name>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
</context>
<context>
    <name>corvalo::frmHelp</name>
    <message>
        <source>Help Document</source>
        <translation>Document d’aide</translation>
    </message>
    <message>
        <source>Below is a screen shot of the Corvalo main form, this is what you first see when you start Corvalo. It is a dynamic historgram of the CPU, physical and virtual memory performance. The graph moves right to left at a user specified rate.</source>
        <translation>Voici la fenêtre principale de Corvalo, telle qu’elle apparaît au démarrage. Elle trace en continu l’utilisation du processeur et des mémoires physique et virtuelle. Le graphique défile de droite à gauche à la vitesse choisie.</translation>
    </message>
    <message>
        <source>Dynamically graphs CPU, Physical Memory, and Virtual Memory usage.</source>
        <translation>Trace en continu l’utilisation du processeur et des mémoires physique et virtuelle.</translation>
    </message>
    <message>
        <source>Displays percent used.</source>
        <translation>Pourcentage utilisé.</translation>
    </message>
    <message>
        <source>Shows elapsed time of graph monitoring period.</source>
        <translation>Temps écoulé de la période de mesure.</translation>
    </message>
    <message>
        <source>Close Corvalo. </source>
        <translation>Ferme Corvalo. </translation>
    </message>
    <message>
        <source>Opens settings screen where you can specify graph attributes.</source>
        <translation>Ouvre les réglages, où vous configurez le graphique.</translation>
    </message>
    <message>
        <source>To access this help document you are currently reading.</source>
        <translation>Ouvre cette aide, que vous êtes en train de lire.</translation>
    </message>
    <message>
        <source>Below is the settings screen where you can specify graph attributes such as color, line thickness, display on top option, and sampling rate.</source>
        <translation>Voici la fenêtre des réglages&#xa0;: couleurs, épaisseur des lignes, premier plan et fréquence d’échantillonnage.</translation>
    </message>
    <message>
        <source>Displays raw data for each system resource.</source>
        <translation>Données brutes de chaque ressource.</translation>
    </message>
    <message>
        <source>Toggle on/off each system resource.</source>
        <translation>Affiche ou masque chaque ressource.</translation>
    </message>
    <message>
        <source>Select color and lineweight for each system resource on graph.</source>
        <translation>Couleur et épaisseur de chaque ressource sur le graphique.</translation>
    </message>
    <message>
        <source>Select background color</source>
        <translation>Couleur de l’arrière-plan</translation>
    </message>
    <message>
        <source>Toggle grid on/off, select lineweight and color.</source>
        <translation>Grille&#xa0;: affichage, épaisseur et couleur.</translation>
    </message>
    <message>
        <source>Select data sampling and plotting time interval. </source>
        <translation>Intervalle de mesure et de tracé. </translation>
    </message>
    <message>
        <source>Select to force Corvalo to always be displayed in front of other applications. </source>
        <translation>Garde Corvalo au premier plan, devant les autres applications. </translation>
    </message>
    <message>
        <source>Help page</source>
        <translation>Page d’aide</translation>
    </message>
    <message>
        <source>Up, Down, Page Up, Page Down, Home and End scroll the page</source>
        <translation>Haut, Bas, Page précédente, Page suivante, Début et Fin font défiler la page</translation>
    </message>
    <message>
        <source>Help page contents</source>
        <translation>Contenu de la page d’aide</translation>
    </message>
    <message>
        <source>Help page position</source>
        <translation>Position dans la page d’aide</translation>
    </message>
    <message>
        <source>Picture of the main window</source>
        <translation>Image de la fenêtre principale</translation>
    </message>
    <message>
        <source>Picture of the settings window</source>
        <translation>Image de la fenêtre des réglages</translation>
    </message>
    <message>
        <source>Corvalo Help</source>
        <translation>Aide de Corvalo</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>corvalo::frmMain</name>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>&lt;-CPU</source>
        <translation>&lt;-CPU</translation>
    </message>
    <message>
        <source>&lt;-Pmem</source>
        <translation>&lt;-Pmem</translation>
    </message>
    <message>
        <source>&lt;-Vmem</source>
        <translation>&lt;-Vmem</translation>
    </message>
    <message>
        <source>Usage graph</source>
        <translation>Graphique d’utilisation</translation>
    </message>
    <message>
        <source>Elapsed Time (seconds)</source>
        <translation>Temps écoulé (secondes)</translation>
    </message>
    <message>
        <source>Error while retrieving CPU usage</source>
        <translation>Erreur lors de la lecture de l’utilisation du processeur</translation>
    </message>
    <message>
        <source>Percent (%) Used</source>
        <translation>Utilisé (%)</translation>
    </message>
    <message>
        <source>Pmem</source>
        <translation>Pmem</translation>
    </message>
    <message>
        <source>Vmem</source>
        <translation>Vmem</translation>
    </message>
</context>
<context>
    <name>corvalo::frmSettings</name>
    <message>
        <source>Processor Type:</source>
        <translation>Type de processeur&#xa0;:</translation>
    </message>
    <message>
        <source>Number of Processors:</source>
        <translation>Nombre de processeurs&#xa0;:</translation>
    </message>
    <message>
        <source>Percent Usage:</source>
        <translation>Utilisation (%)&#xa0;:</translation>
    </message>
    <message>
        <source>Total Memory:</source>
        <translation>Mémoire totale&#xa0;:</translation>
    </message>
    <message>
        <source>Memory in Use:</source>
        <translation>Mémoire utilisée&#xa0;:</translation>
    </message>
    <message>
        <source>Available  Memory:</source>
        <translation>Mémoire disponible&#xa0;:</translation>
    </message>
    <message>
        <source>Available Memory:</source>
        <translation>Mémoire disponible&#xa0;:</translation>
    </message>
    <message>
        <source>CPU line</source>
        <translation>Ligne du processeur</translation>
    </message>
    <message>
        <source>Physical memory line</source>
        <translation>Ligne de la mémoire physique</translation>
    </message>
    <message>
        <source>Virtual memory line</source>
        <translation>Ligne de la mémoire virtuelle</translation>
    </message>
    <message>
        <source>Grid line</source>
        <translation>Ligne de la grille</translation>
    </message>
    <message>
        <source>Show %1</source>
        <translation>Afficher %1</translation>
    </message>
    <message>
        <source>%1 colour</source>
        <translation>%1&#xa0;: couleur</translation>
    </message>
    <message>
        <source>Opens the colour dialog</source>
        <translation>Ouvre le sélecteur de couleur</translation>
    </message>
    <message>
        <source>%1 width</source>
        <translation>%1&#xa0;: épaisseur</translation>
    </message>
    <message>
        <source>In pixels, 1 to %1</source>
        <translation>En pixels, de 1 à %1</translation>
    </message>
    <message>
        <source>%1 width spinner</source>
        <translation>%1&#xa0;: réglage de l’épaisseur</translation>
    </message>
    <message>
        <source>Background colour</source>
        <translation>Couleur d’arrière-plan</translation>
    </message>
    <message>
        <source>Keeps the main window in front of other windows</source>
        <translation>Garde la fenêtre principale devant les autres fenêtres</translation>
    </message>
    <message>
        <source>Refresh rate</source>
        <translation>Intervalle de rafraîchissement</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Not available here: this window system decides by itself which window is in front</source>
        <translation>Non disponible ici&#xa0;: ce système de fenêtrage décide lui-même quelle fenêtre passe devant</translation>
    </message>
    <message>
        <source>CPU Usage</source>
        <translation>Utilisation CPU</translation>
    </message>
    <message>
        <source>Physical Memory</source>
        <translation>Mémoire physique</translation>
    </message>
    <message>
        <source>Virtual Memory</source>
        <translation>Mémoire virtuelle</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Inconnu</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Grille</translation>
    </message>
    <message>
        <source>Background Color</source>
        <translation>Couleur d’arrière-plan</translation>
    </message>
    <message>
        <source>Always on Top</source>
        <translation>Toujours devant</translation>
    </message>
    <message>
        <source>Refresh Rate (seconds)</source>
        <translation>Intervalle (secondes)</translation>
    </message>
    <message>
        <source>CPU line</source>
        <comment>in a sentence</comment>
        <translation>la ligne du processeur</translation>
    </message>
    <message>
        <source>physical memory line</source>
        <comment>in a sentence</comment>
        <translation>la ligne de la mémoire physique</translation>
    </message>
    <message>
        <source>virtual memory line</source>
        <comment>in a sentence</comment>
        <translation>la ligne de la mémoire virtuelle</translation>
    </message>
    <message>
        <source>grid</source>
        <comment>in a sentence</comment>
        <translation>la grille</translation>
    </message>
    <message>
        <source>Draws the %1 on the graph</source>
        <translation>Trace %1 sur le graphique</translation>
    </message>
    <message>
        <source>Up for a wider line, down for a thinner one, %1 to %2</source>
        <translation>Haut pour une ligne plus épaisse, bas pour une ligne plus fine, de %1 à %2</translation>
    </message>
</context>
</TS>
