<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ColorSwatch</name>
    <message>
        <source>red %1, green %2, blue %3</source>
        <translation>Rot %1, Grün %2, Blau %3</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>%1; see &apos;%2 --help&apos;</source>
        <translation>%1; siehe „%2 --help“</translation>
    </message>
    <message>
        <source>Qt&apos;s own options, such as -platform, -display and -style, are passed on to Qt;
each may be written -name value, --name value or --name=value.
</source>
        <translation>Optionen von Qt selbst, etwa -platform, -display und -style, werden an Qt
weitergereicht; jede lässt sich als -name Wert, --name Wert oder --name=Wert
schreiben.
</translation>
    </message>
    <message>
        <source>Shows CPU, physical-memory and virtual-memory use in one scrolling graph.</source>
        <translation>Zeigt die Auslastung von CPU, physischem und virtuellem Speicher
in einem fortlaufenden Diagramm.</translation>
    </message>
    <message>
        <source>Shows this help and exits.</source>
        <translation>Zeigt diese Hilfe an und beendet das Programm.</translation>
    </message>
    <message>
        <source>Shows the version and exits.</source>
        <translation>Zeigt die Version an und beendet das Programm.</translation>
    </message>
    <message>
        <source>Starts another copy even if one runs already; otherwise the running copy comes to the front and this one exits.</source>
        <translation>Startet eine weitere Instanz, auch wenn schon eine läuft; sonst kommt die laufende Instanz in den Vordergrund und diese beendet sich.</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>unbekannte Option „%1“</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>unerwartetes Argument „%1“</translation>
    </message>
    <message>
        <source>missing value after &apos;%1&apos;</source>
        <translation>fehlender Wert nach „%1“</translation>
    </message>
    <message>
        <source>&apos;%1&apos;</source>
        <comment>a name quoted in this language&apos;s quotation marks</comment>
        <translation>„%1“</translation>
    </message>
</context>
<context>
    <name>DisplayStartup</name>
    <message>
        <source>no such plugin</source>
        <translation>kein solches Plugin</translation>
    </message>
    <message>
        <source>plugin not installed; install %1</source>
        <translation>Plugin nicht installiert; bitte %1 installieren</translation>
    </message>
    <message>
        <source>plugin would not load</source>
        <translation>Plugin ließ sich nicht laden</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>could not start on a display: tried %1</source>
        <translation>konnte auf keiner Anzeige starten: versucht wurden %1</translation>
    </message>
    <message>
        <source>cannot open a display; start it from a desktop session (DISPLAY or WAYLAND_DISPLAY must name a running display server)</source>
        <translation>kann keine Anzeige öffnen; bitte aus einer Desktop-Sitzung starten (DISPLAY oder WAYLAND_DISPLAY muss einen laufenden Anzeigeserver nennen)</translation>
    </message>
    <message>
        <source>could not load the Qt platform plugin &quot;%1&quot;</source>
        <translation>konnte das Qt-Plattform-Plugin „%1“ nicht laden</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>available platform plugins: %1</source>
        <translation>verfügbare Plattform-Plugins: %1</translation>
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
        <translation>vor %1 s</translation>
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
%3 MB von %4 MB belegt</translation>
    </message>
    <message>
        <source>CPU %1%, physical memory %2%, virtual memory %3%</source>
        <translation>CPU %1%, physischer Speicher %2%, virtueller Speicher %3%</translation>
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
        <translation>Hilfedokument</translation>
    </message>
    <message>
        <source>Below is a screen shot of the Corvalo main form, this is what you first see when you start Corvalo. It is a dynamic historgram of the CPU, physical and virtual memory performance. The graph moves right to left at a user specified rate.</source>
        <translation>Unten sehen Sie das Hauptfenster von Corvalo, wie es nach dem Start erscheint. Es zeigt fortlaufend die Auslastung von CPU, physischem und virtuellem Speicher. Das Diagramm läuft in einer wählbaren Geschwindigkeit von rechts nach links.</translation>
    </message>
    <message>
        <source>Dynamically graphs CPU, Physical Memory, and Virtual Memory usage.</source>
        <translation>Zeigt die Auslastung von CPU, physischem und virtuellem Speicher im Verlauf.</translation>
    </message>
    <message>
        <source>Displays percent used.</source>
        <translation>Auslastung in Prozent.</translation>
    </message>
    <message>
        <source>Shows elapsed time of graph monitoring period.</source>
        <translation>Zeigt die verstrichene Zeit des Messzeitraums.</translation>
    </message>
    <message>
        <source>Close Corvalo. </source>
        <translation>Beendet Corvalo. </translation>
    </message>
    <message>
        <source>Opens settings screen where you can specify graph attributes.</source>
        <translation>Öffnet die Optionen, in denen Sie das Diagramm einstellen.</translation>
    </message>
    <message>
        <source>To access this help document you are currently reading.</source>
        <translation>Öffnet diese Hilfe, die Sie gerade lesen.</translation>
    </message>
    <message>
        <source>Below is the settings screen where you can specify graph attributes such as color, line thickness, display on top option, and sampling rate.</source>
        <translation>Unten das Optionsfenster: Hier stellen Sie Farben und Linienstärken, die Anzeige im Vordergrund und das Messintervall ein.</translation>
    </message>
    <message>
        <source>Displays raw data for each system resource.</source>
        <translation>Zeigt die Rohdaten jeder Systemressource.</translation>
    </message>
    <message>
        <source>Toggle on/off each system resource.</source>
        <translation>Jede Ressource ein- oder ausblenden.</translation>
    </message>
    <message>
        <source>Select color and lineweight for each system resource on graph.</source>
        <translation>Farbe und Linienstärke jeder Ressource im Diagramm wählen.</translation>
    </message>
    <message>
        <source>Select background color</source>
        <translation>Farbe des Hintergrunds wählen</translation>
    </message>
    <message>
        <source>Toggle grid on/off, select lineweight and color.</source>
        <translation>Gitter ein/aus, Linienstärke und Farbe.</translation>
    </message>
    <message>
        <source>Select data sampling and plotting time interval. </source>
        <translation>Mess- und Zeichenintervall wählen. </translation>
    </message>
    <message>
        <source>Select to force Corvalo to always be displayed in front of other applications. </source>
        <translation>Hält Corvalo stets vor allen anderen Programmen im Vordergrund. </translation>
    </message>
    <message>
        <source>Help page</source>
        <translation>Hilfeseite</translation>
    </message>
    <message>
        <source>Up, Down, Page Up, Page Down, Home and End scroll the page</source>
        <translation>Pfeil hoch, Pfeil runter, Bild auf, Bild ab, Pos1 und Ende blättern in der Seite</translation>
    </message>
    <message>
        <source>Help page contents</source>
        <translation>Inhalt der Hilfeseite</translation>
    </message>
    <message>
        <source>Help page position</source>
        <translation>Position in der Hilfeseite</translation>
    </message>
    <message>
        <source>Picture of the main window</source>
        <translation>Bild des Hauptfensters</translation>
    </message>
    <message>
        <source>Picture of the settings window</source>
        <translation>Bild des Optionsfensters</translation>
    </message>
    <message>
        <source>Corvalo Help</source>
        <translation>Corvalo-Hilfe</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>corvalo::frmMain</name>
    <message>
        <source>Settings</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Beenden</translation>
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
        <translation>Auslastungsdiagramm</translation>
    </message>
    <message>
        <source>Elapsed Time (seconds)</source>
        <translation>Verstrichene Zeit (Sekunden)</translation>
    </message>
    <message>
        <source>Error while retrieving CPU usage</source>
        <translation>Fehler beim Ermitteln der CPU-Auslastung</translation>
    </message>
    <message>
        <source>Percent (%) Used</source>
        <translation>Belegt (%)</translation>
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
        <translation>Prozessortyp:</translation>
    </message>
    <message>
        <source>Number of Processors:</source>
        <translation>Anzahl der Prozessoren:</translation>
    </message>
    <message>
        <source>Percent Usage:</source>
        <translation>Auslastung in Prozent:</translation>
    </message>
    <message>
        <source>Total Memory:</source>
        <translation>Gesamtspeicher:</translation>
    </message>
    <message>
        <source>Memory in Use:</source>
        <translation>Belegter Speicher:</translation>
    </message>
    <message>
        <source>Available  Memory:</source>
        <translation>Verfügbarer Speicher:</translation>
    </message>
    <message>
        <source>Available Memory:</source>
        <translation>Verfügbarer Speicher:</translation>
    </message>
    <message>
        <source>CPU line</source>
        <translation>CPU-Linie</translation>
    </message>
    <message>
        <source>Physical memory line</source>
        <translation>Linie des physischen Speichers</translation>
    </message>
    <message>
        <source>Virtual memory line</source>
        <translation>Linie des virtuellen Speichers</translation>
    </message>
    <message>
        <source>Grid line</source>
        <translation>Gitterlinie</translation>
    </message>
    <message>
        <source>Show %1</source>
        <translation>%1 anzeigen</translation>
    </message>
    <message>
        <source>%1 colour</source>
        <translation>%1: Farbe</translation>
    </message>
    <message>
        <source>Opens the colour dialog</source>
        <translation>Öffnet den Farbdialog</translation>
    </message>
    <message>
        <source>%1 width</source>
        <translation>%1: Breite</translation>
    </message>
    <message>
        <source>In pixels, 1 to %1</source>
        <translation>In Pixeln, 1 bis %1</translation>
    </message>
    <message>
        <source>%1 width spinner</source>
        <translation>%1: Breite ändern</translation>
    </message>
    <message>
        <source>Background colour</source>
        <translation>Hintergrundfarbe</translation>
    </message>
    <message>
        <source>Keeps the main window in front of other windows</source>
        <translation>Hält das Hauptfenster vor allen anderen Fenstern</translation>
    </message>
    <message>
        <source>Refresh rate</source>
        <translation>Aktualisierungsintervall</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Not available here: this window system decides by itself which window is in front</source>
        <translation>Hier nicht verfügbar: Dieses Fenstersystem entscheidet selbst, welches Fenster vorne liegt</translation>
    </message>
    <message>
        <source>CPU Usage</source>
        <translation>CPU-Auslastung</translation>
    </message>
    <message>
        <source>Physical Memory</source>
        <translation>Physischer Speicher</translation>
    </message>
    <message>
        <source>Virtual Memory</source>
        <translation>Virtueller Speicher</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Gitter</translation>
    </message>
    <message>
        <source>Background Color</source>
        <translation>Hintergrundfarbe</translation>
    </message>
    <message>
        <source>Always on Top</source>
        <translation>Im Vordergrund</translation>
    </message>
    <message>
        <source>Refresh Rate (seconds)</source>
        <translation>Intervall (Sekunden)</translation>
    </message>
    <message>
        <source>CPU line</source>
        <comment>in a sentence</comment>
        <translation>die CPU-Linie</translation>
    </message>
    <message>
        <source>physical memory line</source>
        <comment>in a sentence</comment>
        <translation>die Linie des physischen Speichers</translation>
    </message>
    <message>
        <source>virtual memory line</source>
        <comment>in a sentence</comment>
        <translation>die Linie des virtuellen Speichers</translation>
    </message>
    <message>
        <source>grid</source>
        <comment>in a sentence</comment>
        <translation>das Gitter</translation>
    </message>
    <message>
        <source>Draws the %1 on the graph</source>
        <translation>Zeichnet %1 in das Diagramm</translation>
    </message>
    <message>
        <source>Up for a wider line, down for a thinner one, %1 to %2</source>
        <translation>Nach oben für eine breitere Linie, nach unten für eine schmalere, %1 bis %2</translation>
    </message>
</context>
</TS>
