<?xml version="1.0" encoding="UTF-8"?>
<!-- The export XML as it is, written as indented UTF-8. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/">
    <xsl:copy-of select="node()"/>
  </xsl:template>
</xsl:stylesheet>
