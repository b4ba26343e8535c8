<?xml version="1.0" encoding="UTF-8"?>
<!-- Peak parameters as CSV: a header row, then one row per exported curve zone (the curves of each
     experiment in each zone, then the experiment's average) with its zone, experiment and curve names
     and one column per exported peak parameter. The columns are the parameters present in the export
     XML (a group switched off is not there), group by group in the document's order; a curve zone
     without a parameter leaves its cell empty. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:include href="csv.xsl"/>
  <xsl:output method="text" encoding="UTF-8"/>

  <xsl:variable name="curve-zones"
                select="/velorix/zones/listitem/expzonelist/listitem/curveszone/*[self::listitem or self::curveaverage]"/>

  <!-- Every parameter once: the first element of each name within its group. -->
  <xsl:key name="stat-param" match="statmoments/*" use="local-name()"/>
  <xsl:key name="contour-param" match="peakcontourparams/*" use="local-name()"/>
  <xsl:key name="frame-param" match="peakframeparams/*" use="local-name()"/>
  <xsl:variable name="stat-columns"
                select="$curve-zones/statmoments/*[generate-id() = generate-id(key('stat-param', local-name())[1])]"/>
  <xsl:variable name="contour-columns"
                select="$curve-zones/peakcontourparams/*[generate-id() = generate-id(key('contour-param', local-name())[1])]"/>
  <xsl:variable name="frame-columns"
                select="$curve-zones/peakframeparams/*[generate-id() = generate-id(key('frame-param', local-name())[1])]"/>

  <xsl:template match="/">
    <xsl:text>zone,experiment,curve</xsl:text>
    <xsl:apply-templates select="$stat-columns" mode="header"/>
    <xsl:apply-templates select="$contour-columns" mode="header"/>
    <xsl:apply-templates select="$frame-columns" mode="header"/>
    <xsl:value-of select="$csv-line-end"/>
    <xsl:for-each select="/velorix/zones/listitem">
      <xsl:variable name="zone" select="string(name)"/>
      <xsl:for-each select="expzonelist/listitem">
        <xsl:apply-templates select="curveszone/listitem" mode="row">
          <xsl:with-param name="zone" select="$zone"/>
        </xsl:apply-templates>
        <xsl:apply-templates select="curveszone/curveaverage" mode="row">
          <xsl:with-param name="zone" select="$zone"/>
        </xsl:apply-templates>
      </xsl:for-each>
    </xsl:for-each>
  </xsl:template>

  <xsl:template match="*" mode="header">
    <xsl:call-template name="csv-cell">
      <xsl:with-param name="value" select="local-name()"/>
    </xsl:call-template>
  </xsl:template>

  <!-- A curve zone: its names, then its value of every column. -->
  <xsl:template match="*" mode="row">
    <xsl:param name="zone"/>
    <xsl:call-template name="csv-cell">
      <xsl:with-param name="value" select="$zone"/>
      <xsl:with-param name="first" select="true()"/>
    </xsl:call-template>
    <xsl:call-template name="csv-cell">
      <xsl:with-param name="value" select="string(../../name)"/>
    </xsl:call-template>
    <xsl:call-template name="csv-cell">
      <xsl:with-param name="value" select="string(name)"/>
    </xsl:call-template>
    <xsl:apply-templates select="$stat-columns" mode="cell">
      <xsl:with-param name="record" select="statmoments"/>
    </xsl:apply-templates>
    <xsl:apply-templates select="$contour-columns" mode="cell">
      <xsl:with-param name="record" select="peakcontourparams"/>
    </xsl:apply-templates>
    <xsl:apply-templates select="$frame-columns" mode="cell">
      <xsl:with-param name="record" select="peakframeparams"/>
    </xsl:apply-templates>
    <xsl:value-of select="$csv-line-end"/>
  </xsl:template>

  <!-- The column's parameter in the curve zone's record of its group; empty when not there. -->
  <xsl:template match="*" mode="cell">
    <xsl:param name="record"/>
    <xsl:call-template name="csv-cell">
      <xsl:with-param name="value" select="string($record/*[local-name() = local-name(current())])"/>
    </xsl:call-template>
  </xsl:template>
</xsl:stylesheet>
