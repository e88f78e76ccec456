<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="village" tilewidth="32" tileheight="32" tilecount="16" columns="8">
 <image source="village.png" width="256" height="64"/>
 <tile id="1">
  <properties>
   <property name="footsteps" value="間隔:2"/>
  </properties>
 </tile>
 <tile id="2">
  <properties>
   <property name="footsteps" value="速さ:8"/>
  </properties>
 </tile>
 <tile id="5">
  <properties>
   <property name="footsteps" value="速さ:5$強制:する"/>
  </properties>
 </tile>
 <tile id="11">
  <properties>
   <property name="event_1" value="#メッセージ:$テキスト:$井水清凉。"/>
  </properties>
 </tile>
 <tile id="13">
  <properties>
   <property name="event_1" value="#メッセージ:$テキスト:$北边是森林。"/>
  </properties>
 </tile>
</tileset>
