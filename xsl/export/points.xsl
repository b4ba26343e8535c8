<?xml version="1.0" encoding="UTF-8"?>
<!-- The measured points of the source curves as CSV: a column pair per exported curve, in the
     document's order, headed "experiment/curve x" and "experiment/curve y"; row i holds the i-th point
     of every curve, empty cells where a curve is shorter or its points are not exported. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:exsl="http://exslt.org/common" exclude-result-prefixes="exsl">
  <xsl:include href="csv.xsl"/>
  <xsl:output method="text" encoding="UTF-8"/>

  <xsl:variable name="curves" select="/velorix/expsource/listitem/curvessource/listitem"/>

  <!-- The points numbered by curve and position once, so that a row looks each cell up by key
       instead of counting along every curve again. The columns are found once: a path to them
       from each row would walk past every point. -->
  <xsl:variable name="index-tree">
    <columns>
      <xsl:for-each select="$curves">
        <column curve="{position()}"/>
      </xsl:for-each>
    </columns>
    <xsl:for-each select="$curves">
      <xsl:variable name="curve" select="position()"/>
      <xsl:for-each select="curvesource/x/point">
        <px key="{$curve} {position()}"><xsl:value-of select="."/></px>
      </xsl:for-each>
      <xsl:for-each select="curvesource/y/point">
        <py key="{$curve} {position()}"><xsl:value-of select="."/></py>
      </xsl:for-each>
    </xsl:for-each>
  </xsl:variable>
  <xsl:variable name="index" select="exsl:node-set($index-tree)"/>
  <xsl:variable name="columns" select="$index/columns/column"/>
  <xsl:key name="x" match="px" use="@key"/>
  <xsl:key name="y" match="py" use="@key"/>

  <!-- One node per row: the points of the longest coordinate list. -->
  <xsl:variable name="longest">
    <xsl:for-each select="$curves/curvesource/*[self::x or self::y]">
      <xsl:sort select="count(point)" data-type="number" order="descending"/>
      <xsl:if test="position() = 1">
        <xsl:value-of select="generate-id()"/>
      </xsl:if>
    </xsl:for-each>
  </xsl:variable>
  <xsl:variable name="rows" select="$curves/curvesource/*[generate-id() = $longest]/point"/>

  <xsl:template match="/">
    <xsl:if test="$curves">
      <xsl:for-each select="$curves">
        <xsl:variable name="label" select="concat(../../name, '/', name)"/>
        <xsl:call-template name="csv-cell">
          <xsl:with-param name="value" select="concat($label, ' x')"/>
          <xsl:with-param name="first" select="position() = 1"/>
        </xsl:call-template>
        <xsl:call-template name="csv-cell">
          <xsl:with-param name="value" select="concat($label, ' y')"/>
        </xsl:call-template>
      </xsl:for-each>
      <xsl:value-of select="$csv-line-end"/>
      <xsl:for-each select="$rows">
        <xsl:variable name="row" select="position()"/>
        <!-- key() searches the document of the context node: the index. -->
        <xsl:for-each select="$columns">
          <xsl:variable name="key" select="concat(@curve, ' ', $row)"/>
          <xsl:if test="position() != 1">,</xsl:if>
          <xsl:value-of select="key('x', $key)"/>
          <xsl:text>,</xsl:text>
          <xsl:value-of select="key('y', $key)"/>
        </xsl:for-each>
        <xsl:value-of select="$csv-line-end"/>
      </xsl:for-each>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
