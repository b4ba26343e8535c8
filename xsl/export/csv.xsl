<?xml version="1.0" encoding="UTF-8"?>
<!-- CSV cells for the table filters: "," between cells, "\n" after each row. A cell holding a comma,
     a quote or a line break is quoted, its quotes doubled; everything else is written as it is, so
     numbers keep the text the export XML gives them. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">

  <xsl:variable name="csv-quote">"</xsl:variable>
  <xsl:variable name="csv-line-end" select="'&#10;'"/>

  <xsl:template name="csv-cell">
    <xsl:param name="value"/>
    <xsl:param name="first" select="false()"/>
    <xsl:if test="not($first)">,</xsl:if>
    <xsl:choose>
      <xsl:when test="contains($value, ',') or contains($value, $csv-quote) or contains($value, '&#10;') or contains($value, '&#13;')">
        <xsl:value-of select="$csv-quote"/>
        <xsl:call-template name="csv-double-quotes">
          <xsl:with-param name="text" select="$value"/>
        </xsl:call-template>
        <xsl:value-of select="$csv-quote"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="$value"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="csv-double-quotes">
    <xsl:param name="text"/>
    <xsl:choose>
      <xsl:when test="contains($text, $csv-quote)">
        <xsl:value-of select="concat(substring-before($text, $csv-quote), $csv-quote, $csv-quote)"/>
        <xsl:call-template name="csv-double-quotes">
          <xsl:with-param name="text" select="substring-after($text, $csv-quote)"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="$text"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
